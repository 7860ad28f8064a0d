/*
 * Stores reservations in the device's preferences as one JSON object keyed by id. Reads parse the
 * whole text, and changes read, edit and write it again through rewrite(), so no parsed copy is
 * kept here. The scope decides how a failed repository write ends: under the firm scope it goes
 * through storeCopy or removeCopy and is logged, since the back end holds the record; under the
 * device scope it throws, since this is the only copy. Without a storage key loadAll is empty, and
 * store and remove do nothing.
 */
#include "features/assembly_plan/repositories/local_assembly_reservation_repository.h"

#include "core/stores/firm_cache_key.h"
#include "core/stores/local_preferences.h"
#include "core/utils/error_description.h"
#include "core/utils/state_error.h"
#include "features/orders/domain/order_json.h"
#include "features/orders/store/local_order_repository.h"
#include "features/orders/store/device_list_cache.h"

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
    // A key that is present but yields no text counts as undecodable, not as empty, so rewrite()
    // backs its value up before replacing it.
    if (!text)
        return std::nullopt;
    if (text->isEmpty())
        return QJsonObject();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8(), &error);
    // Valid JSON of another shape, such as an array, is refused as well, because entries are
    // looked up by id.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

// Compares the keys as text with both ends included, matching the bounds of the Firestore query. A
// start after the end matches nothing.
bool isWithinRange(const QString &dateKey, const QString &startKey, const QString &endKey)
{
    return startKey <= dateKey && dateKey <= endKey;
}

} // namespace

LocalAssemblyReservationRepository::LocalAssemblyReservationRepository(Scope scope)
    : FirmScopedDeviceCache(scope)
{
}

// The backups that rewrite() makes hold the firm's reservations too and lie under a base key of
// their own, so they are cleared in a separate step.
void LocalAssemblyReservationRepository::clearFirmCaches()
{
    FirmScopedDeviceCache::clearFirmCaches();
    core::FirmCacheKey::clearAll(DeviceListCache::backupBaseFor(kStorageKey));
}

// Faults are contained per entry: one that is no object or does not parse is logged and left out
// while the others still load. The map is ordered by id, which getReservationsInRange relies on
// for a steady order within a day.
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
        // Left out without a log line, since a retired type is an expected case and not a damaged
        // entry.
        if (AssemblyReservationTypeStorage::hasRetiredType(json))
            continue;
        // The key decides the id, so an entry whose map carries another id is still found,
        // replaced and removed under its key.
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
        // The raw value is kept, not a text, because the value may be of another type. It joins
        // the same write as the new text, so the old content is not replaced without its backup.
        writes.append({DeviceListCache::backupKeyFor(key), core::LocalPreferences::instance().value(key)});
        stored = QJsonObject();
    }
    // The change works on the parsed object and not on the reservations from loadAll, which would
    // drop the entries that loadAll leaves out.
    change(*stored);
    const QString text = QString::fromUtf8(QJsonDocument(*stored).toJson(QJsonDocument::Compact));
    DeviceListCache::write(key, text, std::move(writes));
}

} // namespace

void LocalAssemblyReservationRepository::store(const QList<AssemblyReservation> &reservations) const
{
    const std::optional<QString> key = storageKey();
    // An empty list returns before rewrite(), so storing nothing neither rewrites the text nor
    // moves an undecodable one to the backup.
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
    // The text is rewritten even when the id is not in it, so removing an unknown id is no error.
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
    // A stable sort by day alone keeps the id order of loadAll within a day: ids a on the 2nd, b
    // and c on the 1st come out as b, c, a. The sort key plays no part here.
    std::stable_sort(matching.begin(), matching.end(), [](const AssemblyReservation &a, const AssemblyReservation &b) {
        return a.reservationDate < b.reservationDate;
    });
    return matching;
}

ReservationWatch LocalAssemblyReservationRepository::watchReservationsInRange(QString startKey, QString endKey,
                                                                              ReservationsCallback onReservations,
                                                                              ErrorCallback onError)
{
    // Written as a coroutine so that an exception from the read is held in the task for
    // deliverOnce instead of being thrown at the caller. `self` is a bare pointer, so the
    // repository must exist while the body runs.
    auto reading = [](const LocalAssemblyReservationRepository *self, QString start,
                      QString end) -> QCoro::Task<QList<AssemblyReservation>> {
        co_return self->getReservationsInRange(start, end);
    };
    const std::shared_ptr<bool> active =
        deliverOnce(reading(this, std::move(startKey), std::move(endKey)), std::move(onReservations), std::move(onError));
    // There is no listener to remove; cancelling only clears the flag shared with the delivery.
    return ReservationWatch([active] { *active = false; }, active);
}

QCoro::Task<void> LocalAssemblyReservationRepository::saveReservation(AssemblyReservation reservation)
{
    // As the firm's mirror a failed save is logged and the call still succeeds, so a save the back
    // end already took is not reported as failed. The device's own store lets the exception
    // through.
    if (scope() == Scope::firm) {
        storeCopy({reservation});
        co_return;
    }
    store({reservation});
}

// The shown copy is ignored, so there is no check for a change made in between; the edited one
// goes through saveReservation and follows its rule for failures.
QCoro::Task<AssemblyReservation> LocalAssemblyReservationRepository::updateReservation(AssemblyReservation, AssemblyReservation edited)
{
    QCoro::Task<void> saving = saveReservation(edited);
    co_await std::move(saving);
    co_return edited;
}

QCoro::Task<void> LocalAssemblyReservationRepository::deleteReservation(QString id)
{
    if (scope() == Scope::firm) {
        removeCopy(id);
        co_return;
    }
    remove(id);
}

QCoro::Task<void> LocalAssemblyReservationRepository::savePlacement(AssemblyPlanPlacementWrite placement)
{
    QList<AssemblyReservation> reservations;
    for (const AssemblyPlanPlacementWrite::ReservationChange &change : placement.reservations)
        reservations.append(change.after);
    // The mirror takes only the reservations; the placement's orders are not stored on this path.
    if (scope() == Scope::firm) {
        storeCopy(reservations);
        co_return;
    }
    const orders::LocalOrderRepository orderStore(orders::LocalOrderRepository::Scope::device);
    QHash<QString, orders::Order> storedOrders;
    for (const orders::Order &order : orderStore.cachedOrders())
        storedOrders.insert(order.id, order);
    // An entry that loadAll leaves out, unreadable or of a retired type, therefore counts as not
    // found below.
    const QMap<QString, AssemblyReservation> storedReservations = loadAll();
    // Everything is looked up before anything is written, so a drop onto something removed
    // meanwhile leaves the store as it was.
    QList<orders::Order> changedOrders;
    for (const AssemblyPlanPlacementWrite::OrderChange &change : placement.orders) {
        const auto stored = storedOrders.constFind(change.after.id);
        if (stored == storedOrders.constEnd())
            throw StateError(QStringLiteral("Order not found: ") + change.after.id);
        // Only the fields the placement changed; the rest stays as stored.
        cloud::MapValue fields = orders::OrderJson::toFirestore(*stored);
        // The difference between the shown and the changed order is applied to the stored one.
        // With before {A:1, B:2, C:3}, after {A:1, B:5} and stored {A:9, B:2, C:3}, C is erased
        // and B becomes 5, while A keeps the stored 9.
        const cloud::MapValue from = orders::OrderJson::toFirestore(change.before);
        const cloud::MapValue to = orders::OrderJson::toFirestore(change.after);
        for (const auto &[key, value] : from) {
            if (to.find(key) == to.end())
                fields.erase(key);
        }
        for (const auto &[key, value] : to) {
            const auto was = from.find(key);
            if (was == from.end() || !(was->second == value))
                fields[key] = value;
        }
        changedOrders.append(orders::OrderJson::fromFirestore(change.after.id, fields));
    }
    for (const AssemblyReservation &reservation : reservations) {
        if (!storedReservations.contains(reservation.id))
            throw StateError(QStringLiteral("Reservation not found: ") + reservation.id);
    }
    // Reservations are stored whole as the placement has them, unlike the orders, which were
    // merged field by field above.
    store(reservations);
    for (const orders::Order &order : changedOrders)
        orderStore.store(order);
}

} // namespace features::assembly_plan
