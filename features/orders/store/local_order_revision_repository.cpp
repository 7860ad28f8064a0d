/*
 * Keeps the revisions as one JSON text and answers every query from a fresh read of it, so no
 * revision is held in memory between calls. loadAll decodes the text into a map, which the
 * getters, the badge sets and the watches then filter or fold. Saving goes the other way: store
 * rereads the raw object, replaces one entry and writes the whole text back. The scope decides
 * what a failed save means: saveRevision logs it in firm scope and lets it reach the caller
 * otherwise.
 */
#include "features/orders/store/local_order_revision_repository.h"

#include "core/stores/firm_cache_key.h"
#include "core/stores/local_preferences.h"
#include "core/utils/error_description.h"
#include "features/orders/store/device_list_cache.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace features::orders {

namespace {

void logLocalRevision(const char *prefix, const QString &text)
{
    qDebug().noquote() << QString::fromLatin1(prefix) + text;
}

// The stored object; none when the stored text does not decode to one. Missing or empty text is
// an empty store.
std::optional<QJsonObject> readRevisionObject(const QString &key)
{
    const std::optional<QString> text = core::LocalPreferences::instance().getString(key);
    // A missing key means nothing has been saved, while a key that is present but yields no text
    // counts as undecodable. The two are kept apart because store makes a backup only in the
    // second case.
    if (!core::LocalPreferences::instance().containsKey(key))
        return QJsonObject();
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

// Sorts its own copy of the list. Equal numbers keep their incoming order, which from loadAll is
// by id, so ties do not change places between reads.
QList<OrderRevision> storedRevisionsByNumber(QList<OrderRevision> revisions)
{
    std::stable_sort(revisions.begin(), revisions.end(),
                     [](const OrderRevision &a, const OrderRevision &b) { return a.revisionNumber < b.revisionNumber; });
    return revisions;
}

} // namespace

LocalOrderRevisionRepository::LocalOrderRevisionRepository(Scope scope)
    : FirmScopedDeviceCache(scope)
{
}

void LocalOrderRevisionRepository::clearFirmCaches()
{
    FirmScopedDeviceCache::clearFirmCaches();
    // Backups made by store lie under a key base of their own, so they get a clearing step besides
    // the base class's.
    core::FirmCacheKey::clearAll(DeviceListCache::backupBaseFor(kStorageKey));
}

QMap<QString, OrderRevision> LocalOrderRevisionRepository::loadAll() const
{
    QMap<QString, OrderRevision> revisions;
    const std::optional<QString> key = storageKey();
    // Without a storage key the result is empty, just as for an empty store; callers cannot tell
    // the two apart.
    if (!key)
        return revisions;
    const std::optional<QJsonObject> stored = readRevisionObject(*key);
    if (!stored) {
        logLocalRevision("Error reading order revisions locally: ", QStringLiteral("the saved revisions are not a JSON object"));
        return revisions;
    }
    for (auto it = stored->begin(); it != stored->end(); ++it) {
        if (!it.value().isObject()) {
            logLocalRevision("Unreadable saved order revision skipped: ", it.key());
            continue;
        }
        // The try block sits inside the loop so that one entry fromJson rejects costs only itself
        // and the rest still load.
        try {
            revisions.insert(it.key(), OrderRevision::fromJson(it.value().toObject()));
        } catch (const std::exception &) {
            logLocalRevision("Unreadable saved order revision skipped: ", it.key() + QStringLiteral(": ") + describeError(std::current_exception()));
        }
    }
    return revisions;
}

void LocalOrderRevisionRepository::store(const OrderRevision &revision) const
{
    const std::optional<QString> key = storageKey();
    // Without a key nothing is written and nothing thrown, so a normal return does not prove that
    // the revision was kept.
    if (!key)
        return;
    DeviceListCache::Writes writes;
    std::optional<QJsonObject> stored = readRevisionObject(*key);
    if (!stored) {
        // The backup takes the raw value instead of using getString, which may have given nothing
        // for this key. It has to be read before the write below replaces it.
        writes.append({DeviceListCache::backupKeyFor(*key), core::LocalPreferences::instance().value(*key)});
        stored = QJsonObject();
    }
    // Entries this build cannot read stay as they were; only this revision's entry changes.
    stored->insert(revision.id, revision.toJson());
    const QString text = QString::fromUtf8(QJsonDocument(*stored).toJson(QJsonDocument::Compact));
    DeviceListCache::write(*key, text, std::move(writes));
}

void LocalOrderRevisionRepository::storeCopy(const OrderRevision &revision) const
{
    try {
        store(revision);
    } catch (const std::exception &) {
        logLocalRevision("Error saving order revision locally: ", describeError(std::current_exception()));
    }
}

QCoro::Task<QList<OrderRevision>> LocalOrderRevisionRepository::getRevisionsByOrderId(QString orderId)
{
    QList<OrderRevision> matching;
    for (const OrderRevision &revision : loadAll()) {
        if (revision.orderId == orderId)
            matching.append(revision);
    }
    co_return storedRevisionsByNumber(matching);
}

QCoro::Task<std::optional<OrderRevision>> LocalOrderRevisionRepository::getRevisionById(QString id)
{
    // The map stays in a local because the iterator points into it; the revision is copied out
    // before the map goes.
    const QMap<QString, OrderRevision> all = loadAll();
    const auto found = all.constFind(id);
    if (found == all.cend())
        co_return std::nullopt;
    co_return *found;
}

QCoro::Task<void> LocalOrderRevisionRepository::saveRevision(OrderRevision revision)
{
    // In firm scope this store is only a copy, so failing to write it must not fail the caller's
    // save. Otherwise it is the sole record, and the exception travels through the task to whoever
    // awaits it.
    if (scope() == Scope::firm) {
        storeCopy(revision);
        co_return;
    }
    store(revision);
}

QCoro::Task<QSet<QString>> LocalOrderRevisionRepository::getPendingRevisionOrderIds()
{
    co_return OrderRevisionBadgeSets::fromRevisions(loadAll().values()).pendingOrderIds;
}

QCoro::Task<qint64> LocalOrderRevisionRepository::allocateNextRevisionNumber(QString orderId)
{
    QCoro::Task<QList<OrderRevision>> reading = getRevisionsByOrderId(std::move(orderId));
    const QList<OrderRevision> revisions = co_await std::move(reading);
    // The list is ascending, so its last entry holds the highest number: stored 1, 2 and 4 give 5,
    // and gaps are not filled. An order with no revisions starts at 1.
    co_return revisions.isEmpty() ? 1 : revisions.last().revisionNumber + 1;
}

QCoro::Task<void> LocalOrderRevisionRepository::updateOperationalCostInclVat(QString revisionId, double operationalCostInclVat)
{
    const QMap<QString, OrderRevision> all = loadAll();
    const auto found = all.constFind(revisionId);
    // An unknown id ends quietly and creates no entry.
    if (found == all.cend())
        co_return;
    OrderRevisionCopyWith changes;
    changes.operationalCostInclVat = operationalCostInclVat;
    // The whole entry is rewritten from the stored revision with the new cost put in, and a
    // failure follows the scope's rule in saveRevision.
    QCoro::Task<void> saving = saveRevision(found->copyWith(changes));
    co_await std::move(saving);
}

OrderWatch LocalOrderRevisionRepository::watchRevisionBadgeSets(BadgeSetsCallback onSets, ErrorCallback onError)
{
    const std::shared_ptr<bool> active = deliverOnce(getRevisionBadgeSets(), std::move(onSets), std::move(onError));
    // The cancel function and isActive share this one flag, so a cancelled handle also reports
    // itself inactive.
    return OrderWatch([active] { *active = false; }, active);
}

OrderWatch LocalOrderRevisionRepository::watchRevisionsOfOrder(QString orderId, RevisionsCallback onRevisions, ErrorCallback onError)
{
    // This device is the store's only writer: what it holds now is all there will be to see.
    const std::shared_ptr<bool> active =
        deliverOnce(getRevisionsByOrderId(std::move(orderId)), std::move(onRevisions), std::move(onError));
    return OrderWatch([active] { *active = false; }, active);
}

QCoro::Task<OrderRevisionBadgeSets> LocalOrderRevisionRepository::getRevisionBadgeSets()
{
    co_return OrderRevisionBadgeSets::fromRevisions(loadAll().values());
}

} // namespace features::orders
