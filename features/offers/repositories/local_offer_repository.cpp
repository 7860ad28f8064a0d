#include "features/offers/repositories/local_offer_repository.h"
#include "features/features_namespace.h"

#include "core/stores/local_preferences.h"
#include "core/utils/error_description.h"
#include "core/utils/format_exception.h"
#include "features/offers/utils/offer_money.h"
#include "features/offers/domain/offer_visibility.h"

#include <QDebug>
#include <QJsonDocument>

#include <exception>
#include <memory>

namespace features::offers {

namespace {

void log(const char *prefix, const QString &error)
{
    qDebug().noquote() << QString::fromLatin1(prefix) + error;
}

// The stored texts; absent means none. Throws when the store cannot be read or holds no list.
QStringList readEntries(const QString &key)
{
    LocalPreferences &prefs = LocalPreferences::instance();
    if (!prefs.containsKey(key))
        return {};
    const std::optional<QStringList> entries = prefs.getStringList(key);
    if (!entries)
        throw FormatException(QStringLiteral("the saved offers are not a list of texts"));
    return *entries;
}

// One entry as a JSON map; throws FormatException for text that is not one.
QJsonObject parseEntry(const QString &entry)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(entry.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        throw FormatException(QStringLiteral("a saved offer is not JSON: ") + error.errorString());
    if (!document.isObject())
        throw FormatException(QStringLiteral("a saved offer is not a JSON map"));
    return document.object();
}

// The entry's key; empty for an entry that is not a JSON map with a text "id" (it matches no
// offer, and it is kept as it is).
QString entryId(const QString &entry)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(entry.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return QString();
    return document.object().value(QStringLiteral("id")).toString();
}

// The offer of one entry, or none for an entry that is not one: that entry is logged and left
// out, so one damaged record never hides the others.
std::optional<Offer> readOffer(const QString &entry)
{
    try {
        return Offer::fromJson(parseEntry(entry));
    } catch (const std::exception &) {
        log("Unreadable saved offer skipped: ", describeError(std::current_exception()));
        return std::nullopt;
    }
}

QString encode(const Offer &offer)
{
    return QString::fromUtf8(QJsonDocument(offer.toJson()).toJson(QJsonDocument::Compact));
}

} // namespace

LocalOfferRepository::LocalOfferRepository(Scope scope)
    : FirmScopedDeviceCache(scope)
{
}

OfferWatch LocalOfferRepository::watchOffers(std::optional<auth::AppUser> viewer, OffersCallback onOffers, ErrorCallback onError)
{
    // One list, read whole.
    std::function<void(const QList<Offer> &)> deliverList;
    if (onOffers)
        deliverList = [onOffers = std::move(onOffers)](const QList<Offer> &offers) { onOffers(offers, {}); };
    const std::shared_ptr<bool> active = deliverOnce(getOffers(std::move(viewer)), std::move(deliverList), std::move(onError));
    return OfferWatch([active] { *active = false; }, active);
}

QCoro::Task<QList<Offer>> LocalOfferRepository::getOffers(std::optional<auth::AppUser> viewer)
{
    const std::optional<QString> key = storageKey();
    if (!key)
        co_return QList<Offer>();
    QStringList entries;
    try {
        entries = readEntries(*key);
    } catch (const std::exception &) {
        log("Error getting saved offers locally: ", describeError(std::current_exception()));
        co_return QList<Offer>();
    }
    QList<Offer> offers;
    offers.reserve(entries.size());
    for (const QString &entry : entries) {
        if (std::optional<Offer> offer = readOffer(entry))
            offers.append(std::move(*offer));
    }
    if (!viewer)
        co_return QList<Offer>();
    co_return OfferVisibility::filterForViewer(offers, *viewer);
}

QCoro::Task<std::optional<Offer>> LocalOfferRepository::getOfferById(QString id)
{
    const std::optional<QString> key = storageKey();
    if (!key)
        co_return std::nullopt;
    QStringList entries;
    try {
        entries = readEntries(*key);
    } catch (const std::exception &) {
        log("Error getting offer by id locally: ", describeError(std::current_exception()));
        co_return std::nullopt;
    }
    for (const QString &entry : entries) {
        std::optional<Offer> offer = readOffer(entry);
        if (offer && offer->id == id)
            co_return offer;
    }
    co_return std::nullopt;
}

QCoro::Task<void> LocalOfferRepository::saveOffer(Offer offer)
{
    // Refused before anything is read: a figure that is not a number would be written as null
    // and the entry could never be read again.
    OfferMoney::assertFinite(offer);
    const std::optional<QString> key = storageKey();
    if (!key)
        co_return;
    try {
        QStringList entries = readEntries(*key);
        const QString encoded = encode(offer);
        bool replaced = false;
        for (QString &entry : entries) {
            if (entryId(entry) == offer.id) {
                entry = encoded;
                replaced = true;
                break;
            }
        }
        if (!replaced)
            entries.prepend(encoded);
        LocalPreferences::instance().setStringList(*key, entries);
    } catch (const std::exception &) {
        log("Error saving offer locally: ", describeError(std::current_exception()));
        throw;
    }
    log("Offer successfully saved locally: ", offer.id);
}

QCoro::Task<void> LocalOfferRepository::deleteOffer(QString id)
{
    const std::optional<QString> key = storageKey();
    if (!key)
        co_return;
    try {
        QStringList kept;
        for (const QString &entry : readEntries(*key)) {
            if (entryId(entry) != id)
                kept << entry;
        }
        LocalPreferences::instance().setStringList(*key, kept);
    } catch (const std::exception &) {
        log("Error deleting offer locally: ", describeError(std::current_exception()));
        throw;
    }
    log("Offer successfully deleted locally: ", id);
}

QCoro::Task<void> LocalOfferRepository::updateVisibleToUserIds(QString id, QStringList userIds)
{
    QCoro::Task<std::optional<Offer>> lookup = getOfferById(id);
    const std::optional<Offer> stored = co_await std::move(lookup);
    if (!stored)
        co_return;
    QCoro::Task<void> saving = saveOffer(stored->withVisibleToUserIds(std::move(userIds)));
    co_await std::move(saving);
}

} // namespace features::offers
