#include "features/assembly_plan/repositories/local_assembly_reservation_repository.h"

#include "core/stores/firm_cache_key.h"
#include "core/stores/local_preferences.h"
#include "core/utils/error_description.h"
#include "features/orders/repositories/device_list_cache.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace features::assembly_plan {

namespace {

using orders::DeviceListCache;

void logLocalReservation(const char *prefix, const QString &text)
{
    qDebug().noquote() << QString::fromLatin1(prefix) + text;
}

// The stored object; none when the stored text does not decode to one. A missing or empty text
// is an empty store.
std::optional<QJsonObject> readReservationObject(const QString &key)
{
    core::LocalPreferences &prefs = core::LocalPreferences::instance();
    if (!prefs.containsKey(key))
        return QJsonObject();
    const std::optional<QString> text = prefs.getString(key);
    if (!text)
        return std::nullopt;
    if (text->isEmpty())
        return QJsonObject();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

bool isWithinRange(const QString &dateKey, const QString &startKey, const QString &endKey)
{
    return startKey <= dateKey && dateKey <= endKey;
}

} // namespace

LocalAssemblyReservationRepository::LocalAssemblyReservationRepository(Scope scope)
    : FirmScopedDeviceCache(scope)
{
}

void LocalAssemblyReservationRepository::clearFirmCaches()
{
    FirmScopedDeviceCache::clearFirmCaches();
    core::FirmCacheKey::clearAll(DeviceListCache::backupBaseFor(kStorageKey));
}

QMap<QString, AssemblyReservation> LocalAssemblyReservationRepository::loadAll() const
{
    QMap<QString, AssemblyReservation> reservations;
    const std::optional<QString> key = storageKey();
    if (!key)
        return reservations;
    const std::optional<QJsonObject> stored = readReservationObject(*key);
    if (!stored) {
        logLocalReservation("Error reading assembly reservations locally: ",
                            QStringLiteral("the saved reservations are not a JSON object"));
        return reservations;
    }
    for (auto it = stored->begin(); it != stored->end(); ++it) {
        if (!it.value().isObject()) {
            logLocalReservation("Unreadable saved assembly reservation skipped: ", it.key());
            continue;
        }
        QJsonObject json = it.value().toObject();
        if (AssemblyReservationTypeStorage::hasRetiredType(json))
            continue;
        json.insert(QStringLiteral("id"), it.key());
        try {
            reservations.insert(it.key(), AssemblyReservation::fromJson(json));
        } catch (const std::exception &) {
            logLocalReservation("Unreadable saved assembly reservation skipped: ",
                                it.key() + QStringLiteral(": ") + describeError(std::current_exception()));
        }
    }
    return reservations;
}

namespace {

// Rewrites the stored object with `change` applied. Entries this build cannot read stay as they
// were; a stored text that is no object is moved to the backup key in the same write.
template <typename Change>
void rewrite(const QString &key, Change change)
{
    DeviceListCache::Writes writes;
    std::optional<QJsonObject> stored = readReservationObject(key);
    if (!stored) {
        writes.append({DeviceListCache::backupKeyFor(key), core::LocalPreferences::instance().value(key)});
        stored = QJsonObject();
    }
    change(*stored);
    const QString text = QString::fromUtf8(QJsonDocument(*stored).toJson(QJsonDocument::Compact));
    DeviceListCache::write(key, text, std::move(writes));
}

} // namespace

void LocalAssemblyReservationRepository::store(const QList<AssemblyReservation> &reservations) const
{
    const std::optional<QString> key = storageKey();
    if (!key || reservations.isEmpty())
        return;
    rewrite(*key, [&](QJsonObject &stored) {
        for (const AssemblyReservation &reservation : reservations)
            stored.insert(reservation.id, reservation.toJson());
    });
}

void LocalAssemblyReservationRepository::storeCopy(const QList<AssemblyReservation> &reservations) const
{
    try {
        store(reservations);
    } catch (const std::exception &) {
        logLocalReservation("Error saving assembly reservations locally: ", describeError(std::current_exception()));
    }
}

void LocalAssemblyReservationRepository::remove(const QString &id) const
{
    const std::optional<QString> key = storageKey();
    if (!key)
        return;
    rewrite(*key, [&](QJsonObject &stored) { stored.remove(id); });
}

void LocalAssemblyReservationRepository::removeCopy(const QString &id) const
{
    try {
        remove(id);
    } catch (const std::exception &) {
        logLocalReservation("Error deleting assembly reservation locally: ", describeError(std::current_exception()));
    }
}

QList<AssemblyReservation> LocalAssemblyReservationRepository::getReservationsInRange(const QString &startKey,
                                                                                     const QString &endKey) const
{
    QList<AssemblyReservation> matching;
    for (const AssemblyReservation &reservation : loadAll()) {
        if (isWithinRange(reservation.reservationDate, startKey, endKey))
            matching.append(reservation);
    }
    std::stable_sort(matching.begin(), matching.end(), [](const AssemblyReservation &a, const AssemblyReservation &b) {
        return a.reservationDate < b.reservationDate;
    });
    return matching;
}

ReservationWatch LocalAssemblyReservationRepository::watchReservationsInRange(QString startKey, QString endKey,
                                                                              ReservationsCallback onReservations,
                                                                              ErrorCallback onError)
{
    auto reading = [](const LocalAssemblyReservationRepository *self, QString start,
                      QString end) -> QCoro::Task<QList<AssemblyReservation>> {
        co_return self->getReservationsInRange(start, end);
    };
    const std::shared_ptr<bool> active =
        deliverOnce(reading(this, std::move(startKey), std::move(endKey)), std::move(onReservations), std::move(onError));
    return ReservationWatch([active] { *active = false; }, active);
}

QCoro::Task<void> LocalAssemblyReservationRepository::saveReservation(AssemblyReservation reservation)
{
    if (scope() == Scope::firm) {
        storeCopy({reservation});
        co_return;
    }
    store({reservation});
}

QCoro::Task<void> LocalAssemblyReservationRepository::deleteReservation(QString id)
{
    if (scope() == Scope::firm) {
        removeCopy(id);
        co_return;
    }
    remove(id);
}

} // namespace features::assembly_plan
