/*
 * Keeps assembly reservations as Firestore documents and copies into a local mirror what the back
 * end delivered or accepted. toFirestore and tryMapDocument are the two directions of one mapping.
 * A write passes the write guard, then the back end, then the mirror, so a refused or failed write
 * throws before the mirror is touched. A watch runs through a ListenState shared by the starting
 * coroutine, the listener callbacks and the returned handle, and its first failure ends it for
 * good.
 */
#include "features/assembly_plan/repositories/firestore_assembly_reservation_repository.h"

#include "cloud/back_end_exception.h"
#include "cloud/documents/document_reference.h"
#include "cloud/documents/document_snapshot.h"
#include "cloud/documents/listener_registration.h"
#include "cloud/documents/query_snapshot.h"
#include "core/firebase/firestore_scope.h"
#include "core/services/firebase_connectivity_guard.h"
#include "core/services/firebase_write_guard.h"
#include "core/utils/firestore_json.h"
#include "cloud/documents/field_value.h"
#include "cloud/documents/write_batch.h"
#include "core/utils/shown_copy_update.h"
#include "features/orders/detail/order_detail_controller.h"
#include "features/orders/domain/order_document_dates.h"

#include <memory>

namespace features::assembly_plan {

namespace {

const QString kReservationDate = QStringLiteral("reservationDate");
const QString kCreatedAt = QStringLiteral("createdAt");
const QString kUpdatedAt = QStringLiteral("updatedAt");
const QString kSortAt = QStringLiteral("sortAt");
const QString kUnsupportedDate = QStringLiteral("Unsupported assembly reservation date: ");

// A missing key is decoded as a null value rather than skipped, so the decoder treats absence and
// a stored null alike.
QJsonValue decodeDate(const cloud::MapValue &data, const QString &key)
{
    const auto found = data.find(key);
    return orders::OrderDocumentDates::decode(found == data.end() ? cloud::Value() : found->second, kUnsupportedDate);
}

// The `active` flag is a shared pointer of its own because the ReservationWatch holds it too: an
// end caused by a failure shows in the handle, and cancelling the handle silences the callbacks.
struct ListenState {
    std::shared_ptr<bool> active = std::make_shared<bool>(true);
    std::optional<cloud::ListenerRegistration> registration;
    AssemblyReservationRepository::ReservationsCallback onReservations;
    AssemblyReservationRepository::ErrorCallback onError;

    bool alive() const { return *active; }

    // Works before a listener is registered and when called twice, since the registration is
    // optional and is emptied here. The flag drops first, so a callback that runs while the
    // listener is being removed already finds the watch ended.
    void end()
    {
        *active = false;
        if (registration)
            registration->remove();
        registration.reset();
    }

    // Reports at most one error per watch. The first failure ends the listening and then calls
    // onError, so the handler sees a watch that is already over; a failure after that, or after a
    // cancel, returns at the alive check.
    void fail(std::exception_ptr error)
    {
        if (!alive())
            return;
        end();
        if (onError)
            onError(error, true);
    }
};

} // namespace

FirestoreAssemblyReservationRepository::FirestoreAssemblyReservationRepository(LocalAssemblyReservationRepository local,
                                                                               PathScope scope)
    : local_(std::move(local))
    , scope_(std::move(scope))
{
}

core::FirestorePathResolver FirestoreAssemblyReservationRepository::pathsOf(const PathScope &scope)
{
    // Resolved at each call, so with no scope given the tenant active at that moment is used.
    return scope ? scope() : FirestoreScope::active();
}

cloud::CollectionReference FirestoreAssemblyReservationRepository::collection() const
{
    return pathsOf(scope_).assemblyReservationsCollection();
}

cloud::MapValue FirestoreAssemblyReservationRepository::toFirestore(const AssemblyReservation &reservation)
{
    // The JSON form supplies the fields and their names. The two dates are then replaced through
    // operator[], because emplace would leave an existing entry as it is.
    const QJsonObject json = reservation.toJson();
    cloud::MapValue document;
    for (auto it = json.begin(); it != json.end(); ++it)
        document.emplace(it.key(), core::FirestoreJson::toValue(it.value()));
    // Taken from the record, not re-read from the local text, which names no single instant in
    // the hour a clock is set back.
    document[kCreatedAt] = reservation.createdAt;
    document[kUpdatedAt] = reservation.updatedAt;
    orders::OrderDocumentDates::encode(document, kSortAt, reservation.sortAt);
    return document;
}

std::optional<AssemblyReservation> FirestoreAssemblyReservationRepository::tryMapDocument(const QString &documentId,
                                                                                        const cloud::MapValue &data)
{
    QJsonObject json;
    for (const auto &[key, value] : data)
        json.insert(key, core::FirestoreJson::toJson(value));
    // Tested before the dates are decoded, so a document of a retired type with an unreadable date
    // is left out instead of throwing.
    if (AssemblyReservationTypeStorage::hasRetiredType(json))
        return std::nullopt;
    // The document's own id replaces an `id` field that may be among its data.
    json.insert(QStringLiteral("id"), documentId);
    json.insert(kCreatedAt, decodeDate(data, kCreatedAt));
    json.insert(kUpdatedAt, decodeDate(data, kUpdatedAt));
    const auto sortAt = data.find(kSortAt);
    // A reservation may have no sort key, so an absent or null field does not reach the decoder,
    // unlike the two dates above.
    if (sortAt != data.end() && !sortAt->second.isNull())
        json.insert(kSortAt, orders::OrderDocumentDates::decode(sortAt->second, kUnsupportedDate));
    return AssemblyReservation::fromJson(json);
}

ReservationWatch FirestoreAssemblyReservationRepository::watchReservationsInRange(QString startKey, QString endKey,
                                                                                  ReservationsCallback onReservations,
                                                                                  ErrorCallback onError)
{
    auto state = std::make_shared<ListenState>();
    state->onReservations = std::move(onReservations);
    state->onError = std::move(onError);

    // The values come in as coroutine parameters, which live in the coroutine frame. Captures
    // would belong to this temporary lambda and be gone when the statement ends, while the
    // coroutine may still be waiting for the access check.
    [](std::shared_ptr<ListenState> state, LocalAssemblyReservationRepository mirror, PathScope scope, QString start,
       QString end) -> QCoro::Task<void> {
        std::exception_ptr failure;
        try {
            co_await FirebaseConnectivityGuard::requireAccess();
            // The watch may have been cancelled during the wait. Its end() found no registration
            // to remove then, so a listener added now would stay registered.
            if (!state->alive())
                co_return;
            // Both bounds are inclusive, so equal keys ask for a single day.
            const cloud::Query range = pathsOf(scope)
                                           .assemblyReservationsCollection()
                                           .whereGreaterThanOrEqualTo(kReservationDate, cloud::Value(start))
                                           .whereLessThanOrEqualTo(kReservationDate, cloud::Value(end))
                                           .orderBy(kReservationDate, cloud::Query::Direction::Ascending);
            // The state owns the registration, so callbacks that held the state strongly could
            // keep both alive in a circle. Once this coroutine is over, the closure in the
            // returned handle is what holds the state.
            std::weak_ptr<ListenState> weak = state;
            state->registration = range.addSnapshotListener(
                [weak, mirror](const cloud::QuerySnapshot &snapshot) {
                    const std::shared_ptr<ListenState> self = weak.lock();
                    if (!self || !self->alive())
                        return;
                    QList<AssemblyReservation> reservations;
                    try {
                        // A document of a retired type is skipped, but one that throws ends the
                        // whole watch, and the list read so far is neither mirrored nor delivered.
                        for (const cloud::DocumentSnapshot &doc : snapshot.docs()) {
                            if (std::optional<AssemblyReservation> reservation = tryMapDocument(doc.id(), doc.data()))
                                reservations.append(std::move(*reservation));
                        }
                    } catch (...) {
                        self->fail(std::current_exception());
                        return;
                    }
                    // Mirrored before the delivery; storeCopy logs a failed local save, so the
                    // caller still gets the list.
                    mirror.storeCopy(reservations);
                    if (self->onReservations)
                        self->onReservations(reservations);
                },
                [weak](const cloud::BackEndException &error) {
                    if (const std::shared_ptr<ListenState> self = weak.lock())
                        self->fail(std::make_exception_ptr(error));
                });
            co_return;
        } catch (...) {
            failure = std::current_exception();
        }
        // Reached when the access check or the registration threw. Errors of a running listener
        // come through its second callback instead.
        state->fail(failure);
    }(state, local_, scope_, std::move(startKey), std::move(endKey));

    return ReservationWatch([state] { state->end(); }, state->active);
}

QCoro::Task<void> FirestoreAssemblyReservationRepository::saveReservation(AssemblyReservation reservation)
{
    co_await FirebaseWriteGuard::requireWriteAccess();
    // If this throws, the mirror keeps what it had.
    co_await collection().doc(reservation.id).set(toFirestore(reservation));
    QCoro::Task<void> copying = local_.saveReservation(std::move(reservation));
    co_await std::move(copying);
}

QCoro::Task<void> FirestoreAssemblyReservationRepository::deleteReservation(QString id)
{
    co_await FirebaseWriteGuard::requireWriteAccess();
    co_await collection().doc(id).deleteDocument();
    QCoro::Task<void> removing = local_.deleteReservation(std::move(id));
    co_await std::move(removing);
}

QCoro::Task<AssemblyReservation> FirestoreAssemblyReservationRepository::updateReservation(AssemblyReservation shown,
                                                                                         AssemblyReservation edited)
{
    co_await FirebaseWriteGuard::requireWriteAccess();
    // Resolved once, so the document and the transaction belong to the same tenant even if the
    // active one changes during the write.
    const core::FirestorePathResolver paths = pathsOf(scope_);
    const QString id = edited.id;
    core::ShownCopyUpdate::Edit edit{paths.assemblyReservationsCollection().doc(id), toFirestore(shown), toFirestore(edited), {kUpdatedAt},
                                     [id](const cloud::MapValue &stored) {
                                         // Puts the stored document through the same read and
                                         // write as the shown copy, so the two are compared in one
                                         // form. A retired type maps to no reservation and is
                                         // passed on as stored.
                                         const std::optional<AssemblyReservation> read = tryMapDocument(id, stored);
                                         return read ? toFirestore(*read) : stored;
                                     }};
    QCoro::Task<cloud::MapValue> writing = core::ShownCopyUpdate::write(paths.firestore(), std::move(edit));
    const cloud::MapValue stored = co_await std::move(writing);
    const std::optional<AssemblyReservation> reservation = tryMapDocument(edited.id, stored);
    // The result is read from the document the write returned, which the caller gets and the
    // mirror keeps. The edited copy stands in only when that document maps to no reservation.
    const AssemblyReservation written = reservation.value_or(edited);
    local_.storeCopy({written});
    co_return written;
}

QCoro::Task<void> FirestoreAssemblyReservationRepository::savePlacement(AssemblyPlanPlacementWrite placement)
{
    co_await FirebaseWriteGuard::requireWriteAccess();
    const core::FirestorePathResolver paths = pathsOf(scope_);
    cloud::WriteBatch batch = paths.firestore().batch();
    // Updates, never whole documents: a field another computer changed meanwhile stays as it
    // wrote it, and an order or reservation removed meanwhile fails the whole drop.
    for (const AssemblyPlanPlacementWrite::OrderChange &change : placement.orders) {
        // Only fields that differ between the shown and the changed order are sent; an order
        // without differences adds nothing to the batch.
        std::vector<std::pair<cloud::FieldPath, cloud::Value>> updates = orders::OrderDetailController::fieldUpdates(change.before, change.after);
        if (!updates.empty())
            batch.update(paths.ordersCollection().doc(change.after.id), std::move(updates));
    }
    QList<AssemblyReservation> written;
    for (const AssemblyPlanPlacementWrite::ReservationChange &change : placement.reservations) {
        core::ShownCopyUpdate::FieldUpdates updates = core::ShownCopyUpdate::changedFields(toFirestore(change.before), toFirestore(change.after));
        if (!updates.empty())
            batch.update(paths.assemblyReservationsCollection().doc(change.after.id), std::move(updates));
        // Listed even when no field differed, so the mirror gets the reservation as the plan has
        // it. With one changed order and three reservations, one of them unchanged, the batch
        // holds three updates and the mirror takes three reservations.
        written.append(change.after);
    }
    // With no differences at all there is no commit, yet the mirror is still refreshed below. A
    // failed commit throws past that step.
    if (batch.size() > 0)
        co_await batch.commit();
    local_.storeCopy(written);
}

} // namespace features::assembly_plan
