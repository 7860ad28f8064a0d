/*
 * Carries a revision of an order through its life: request, revision offer, approval or rejection,
 * and cancellation. Each operation first checks the user's rights, then works on documents read
 * again from the back end. Requests, offers, rejections and cancellations commit in a Firestore
 * transaction whose stage function repeats the decisive checks; approval is left to a back-end
 * function. A refused step answers nullopt, while failed reads and calls reach the caller as
 * exceptions. Changed orders come back through keepOrder(), which updates the store, this
 * controller's order and its listener.
 */
#include "features/orders/revisions/order_revision_controller.h"

#include "cloud/documents/document_snapshot.h"
#include "cloud/documents/transaction.h"
#include "core/firebase/firebase_bootstrap.h"
#include "core/firebase/firebase_service.h"
#include "core/firebase/firestore_scope.h"
#include "core/services/firebase_connectivity_guard.h"
#include "core/services/firebase_write_guard.h"
#include "core/utils/caught.h"
#include "core/startup/app_repository_registry.h"
#include "core/utils/money_rounding.h"
#include "features/auth/controllers/auth_controller.h"
#include "features/offers/repositories/offer_repository.h"
#include "features/offers/domain/record_access_policy.h"
#include "features/offers/utils/offer_delete_policy.h"
#include "features/offers/utils/offer_revision_factory.h"
#include "features/offers/domain/offer_visibility.h"
#include "features/orders/detail/order_detail_controller.h"
#include "features/orders/backend/order_access_functions.h"
#include "features/orders/backend/order_approval_functions.h"
#include "features/orders/domain/financial_record.h"
#include "features/orders/domain/order_json.h"
#include "features/orders/domain/orders_errors.h"
#include "features/orders/store/back_end_refusal.h"
#include "features/orders/store/firestore_order_revision_repository.h"
#include "features/orders/store/order_repository.h"
#include "features/orders/domain/rules/order_revision_apply_service.h"
#include "features/orders/revisions/order_revision_baseline_resolver.h"
#include "features/orders/domain/rules/order_revision_group_resolver.h"
#include "features/orders/domain/rules/order_revision_revert_service.h"
#include "features/orders/domain/rules/order_record_access_policy.h"
#include "features/orders/domain/rules/order_revision_policy.h"

#include <QDebug>
#include <QUuid>

namespace features::orders {

namespace {
namespace revision_flow {

// The field of an order's counter document that holds the last revision number given out.
const QString kCounterCurrent = QStringLiteral("current");

// The firm's collections one operation works on, taken once from the scope.
struct Collections {
    cloud::CollectionReference orders;
    cloud::CollectionReference revisions;
    cloud::CollectionReference counters;
    cloud::CollectionReference offers;

    explicit Collections(const core::FirestorePathResolver &paths)
        : orders(paths.ordersCollection())
        , revisions(paths.orderRevisionsCollection())
        , counters(paths.productRootDocument().collection(QString::fromLatin1(FirestoreOrderRevisionRepository::kCountersCollection)))
        , offers(paths.offersCollection())
    {
    }
};

// Made outside the coroutines: GCC 12 mislays brace-initialised maps in coroutine frames.
cloud::MapValue counterAt(qint64 number)
{
    return cloud::MapValue{{kCounterCurrent, cloud::Value(number)}};
}

cloud::MapValue addMissingArguments(const QString &orderId)
{
    return cloud::MapValue{{QStringLiteral("orderId"), cloud::Value(orderId)},
                           {QStringLiteral("mode"), cloud::Value(OrderAccessFunctions::kModeAddMissing)}};
}

// The order as the back end gives it to the signed-in member now; none when it is gone. A read
// the back end refuses fails the caller.
QCoro::Task<std::optional<Order>> orderAsStored(cloud::CollectionReference orders, QString id)
{
    const cloud::DocumentSnapshot doc = co_await orders.doc(id).get();
    if (!doc.exists())
        co_return std::nullopt;
    co_return OrderJson::fromDocument(doc);
}

// A blank id is answered before a document is asked for, since an offer id may simply be unset on
// a revision.
QCoro::Task<std::optional<offers::Offer>> offerAsStored(cloud::CollectionReference offers, QString id)
{
    if (id.trimmed().isEmpty())
        co_return std::nullopt;
    const cloud::DocumentSnapshot doc = co_await offers.doc(id).get();
    if (!doc.exists())
        co_return std::nullopt;
    co_return offers::Offer::fromDocument(doc);
}

std::optional<OrderRevision> revisionIn(const cloud::DocumentSnapshot &doc)
{
    return doc.exists() ? std::optional<OrderRevision>(OrderRevision::fromDocument(doc)) : std::nullopt;
}

std::optional<Order> orderIn(const cloud::DocumentSnapshot &doc)
{
    return doc.exists() ? std::optional<Order>(OrderJson::fromDocument(doc)) : std::nullopt;
}

// Gives 0 for an empty list, so the first revision of an order becomes number 1. The list need not
// be sorted.
qint64 highestNumber(const QList<OrderRevision> &revisions)
{
    qint64 highest = 0;
    for (const OrderRevision &revision : revisions)
        highest = std::max(highest, revision.revisionNumber);
    return highest;
}

// ---- request ------------------------------------------------------------------------------

// One revision to be requested: its order and the id it will be stored under.
struct RequestSlot {
    QString orderId;
    QString revisionId;
};

// One attempt of the request: every order read again and checked against its revisions as they
// are stored now, then each revision numbered from its order's counter. The counters are read
// here, so a request committed meanwhile by another computer makes this attempt run again, and
// then it sees that computer's pending revision.
QCoro::Task<std::optional<QList<OrderRevision>>> stageRequest(cloud::Transaction &transaction, Collections at, QList<RequestSlot> places,
                                                              OrderRevision shape, auth::AppUser user)
{
    // Filled in step with `places`: numbers.at(i) belongs to places.at(i), because the loop either
    // appends one number per slot or gives up altogether.
    QList<qint64> numbers;
    for (const RequestSlot &slot : places) {
        // Read before the revision list, which is not read through the transaction. A request
        // committed after this point changes the counter and so conflicts with this attempt; with
        // the list read first, such a request could be missed by the list and yet be included in
        // the counter.
        const cloud::DocumentSnapshot counter = co_await transaction.get(at.counters.doc(slot.orderId));
        const cloud::DocumentSnapshot orderDoc = co_await transaction.get(at.orders.doc(slot.orderId));
        const std::optional<Order> order = orderIn(orderDoc);
        QCoro::Task<QList<OrderRevision>> reading = OrderRevisionGroupResolver::storedRevisionsOf(at.revisions, slot.orderId);
        const QList<OrderRevision> revisions = co_await std::move(reading);
        if (!order || !OrderRevisionPolicy::canRequestRevision(*order, user, OrderRevisionGroupResolver::newestPending(revisions)))
            co_return std::nullopt;
        // A missing counter document, or one whose field is not a number, counts as 0 and leaves
        // the numbering to the stored revisions.
        const qint64 current = counter.exists() && counter.get(kCounterCurrent).isNumber() ? counter.get(kCounterCurrent).toInteger() : 0;
        // Takes the higher of the two sources plus one. Counter 2 with revisions up to 3 gives 4;
        // counter 5 with revisions up to 3 gives 6, so a number already handed out is not used
        // again when its revision is gone.
        numbers.append(std::max(current, highestNumber(revisions)) + 1);
    }
    // Writing starts only after the last slot has passed. Firestore wants a transaction's reads
    // before its writes, and an order refused in the loop above must leave nothing staged for the
    // others.
    QList<OrderRevision> requested;
    for (int i = 0; i < places.size(); ++i) {
        OrderRevision revision = shape;
        revision.id = places.at(i).revisionId;
        revision.orderId = places.at(i).orderId;
        revision.revisionNumber = numbers.at(i);
        // The counter moves in the same commit as its revision, which is what makes a competing
        // request run again.
        transaction.set(at.counters.doc(revision.orderId), counterAt(revision.revisionNumber));
        transaction.set(at.revisions.doc(revision.id), revision.toFirestore());
        requested.append(revision);
    }
    co_return requested;
}

// ---- revision offer, approval, rejection ---------------------------------------------------

// A member's revision as stored now and the change the operation makes of it; none refuses the
// whole operation.
using RevisionChange = std::function<std::optional<OrderRevision>(const OrderRevision &stored)>;

// One attempt of a move of group members that leaves their orders alone: every revision and
// order read again, all moved or none.
QCoro::Task<std::optional<QList<OrderRevision>>> stageRevisionMoves(cloud::Transaction &transaction, Collections at,
                                                                    QList<OrderRevision> members, bool ordersMustBeApproved,
                                                                    RevisionChange change)
{
    // Changes are gathered first and staged after the loop, so one member that refuses leaves the
    // whole group as it was.
    QList<OrderRevision> changed;
    for (const OrderRevision &member : members) {
        const cloud::DocumentSnapshot revisionDoc = co_await transaction.get(at.revisions.doc(member.id));
        const std::optional<OrderRevision> stored = revisionIn(revisionDoc);
        if (!stored)
            co_return std::nullopt;
        // The order is looked up by the stored revision's orderId, not by the caller's copy.
        if (ordersMustBeApproved) {
            const cloud::DocumentSnapshot orderDoc = co_await transaction.get(at.orders.doc(stored->orderId));
            const std::optional<Order> order = orderIn(orderDoc);
            if (!order || order->status != OrderStatus::approved)
                co_return std::nullopt;
        }
        // `change` gets the revision as this attempt read it. It can run more than once when the
        // transaction is repeated, so it must depend only on its argument and its captured values.
        const std::optional<OrderRevision> moved = change(*stored);
        if (!moved)
            co_return std::nullopt;
        changed.append(*moved);
    }
    for (const OrderRevision &revision : changed)
        transaction.set(at.revisions.doc(revision.id), revision.toFirestore());
    co_return changed;
}

// ---- cancellation ----------------------------------------------------------------------------

// A member of a cancelled approval with the order as it was read and as it is put back.
struct RevertPlan {
    QString revisionId;
    Order before;
    Order reverted;
};

// `orders` follows the sequence of the revert plans one to one; cancelRevision() pairs the two
// lists by index.
struct CancelOutcome {
    QList<OrderRevision> revisions;
    QList<Order> orders;
};

// One attempt of a cancellation: each order to put back must still be exactly as it was read
// when its baseline was resolved, each revision still in the state it was cancelled from.
QCoro::Task<std::optional<CancelOutcome>> stageCancel(cloud::Transaction &transaction, Collections at, QList<OrderRevision> members,
                                                      QList<RevertPlan> reverts)
{
    QList<OrderRevision> stored;
    for (const OrderRevision &member : members) {
        const cloud::DocumentSnapshot doc = co_await transaction.get(at.revisions.doc(member.id));
        const std::optional<OrderRevision> now = revisionIn(doc);
        // A status that moved on stops the cancellation for the whole group. If a member was read
        // as waiting for the customer and has been approved since, cancelling it here would leave
        // its order on the approved offer.
        if (!now || now->status != member.status)
            co_return std::nullopt;
        stored.append(*now);
    }
    for (const RevertPlan &plan : reverts) {
        const cloud::DocumentSnapshot doc = co_await transaction.get(at.orders.doc(plan.before.id));
        const std::optional<Order> now = orderIn(doc);
        // Compares the complete stored form, so a change to any stored field counts. The reverted
        // order was computed from `before`, and putting it back over a newer order would mix two
        // states.
        if (!now || OrderJson::toFirestore(*now) != OrderJson::toFirestore(plan.before))
            co_return std::nullopt;
    }
    CancelOutcome outcome;
    for (const RevertPlan &plan : reverts) {
        // Only the fields that differ between the two orders are written. When nothing differs no
        // update is staged, but the order still joins the outcome, which keeps its index in line
        // with the plans.
        auto updates = OrderDetailController::fieldUpdates(plan.before, plan.reverted);
        if (!updates.empty())
            transaction.update(at.orders.doc(plan.before.id), std::move(updates));
        outcome.orders.append(OrderDetailController::asStored(plan.reverted));
    }
    // Built from the revisions read in this attempt, not from the caller's copies, because set()
    // writes the whole document and would otherwise bring back old field values.
    for (const OrderRevision &revision : stored) {
        OrderRevisionCopyWith cancel;
        cancel.status = OrderRevisionStatus::cancelled;
        // A cancelled revision keeps its request data but lets go of its offer, cost and
        // rejection. cancelRevision() repeats the same clearing for a revision that is not in the
        // outcome.
        cancel.clearRevisionOffer = true;
        cancel.clearOperationalCost = true;
        cancel.clearRejection = true;
        const OrderRevision cancelled = revision.copyWith(cancel);
        transaction.set(at.revisions.doc(cancelled.id), cancelled.toFirestore());
        outcome.revisions.append(cancelled);
    }
    co_return outcome;
}

std::optional<OrderRevision> withId(const QList<OrderRevision> &revisions, const QString &id)
{
    for (const OrderRevision &revision : revisions) {
        if (revision.id == id)
            return revision;
    }
    return std::nullopt;
}

} // namespace revision_flow
} // namespace

using namespace revision_flow;

// Wires the operations to the running application. The entries are functions, so user, scope and
// stores are looked up at each use and not frozen when the controller is made.
OrderRevisionController::Environment OrderRevisionController::Environment::application()
{
    Environment environment;
    environment.currentUser = [] { return auth::AuthController::instance().currentUser(); };
    environment.ownerId = [](const std::optional<auth::AppUser> &user) { return offers::OfferOwnerIdentity::currentOwnerId(user); };
    // The connectivity guard is awaited before the scope is handed out, so if it throws, the
    // operation ends before its first read.
    environment.scope = []() -> QCoro::Task<core::FirestorePathResolver> {
        co_await core::FirebaseConnectivityGuard::requireAccess();
        co_return core::FirestoreScope::active();
    };
    environment.orderStore = []() -> OrderRepository & { return core::AppRepositoryRegistry::orderRepository(); };
    environment.offerStore = []() -> offers::OfferRepository & { return core::AppRepositoryRegistry::offerRepository(); };
    environment.callFunction = [](QString name, cloud::MapValue data) -> QCoro::Task<cloud::MapValue> {
        // Awaited before the callable is even created; a guard that throws means the back end is
        // not called.
        co_await core::FirebaseWriteGuard::requireWriteAccess();
        QCoro::Task<cloud::MapValue> calling = core::FirebaseService::instance().functions().callable(name).call(std::move(data));
        co_return co_await std::move(calling);
    };
    environment.syncOrderOfferChainAccess = [](QString orderId) -> QCoro::Task<void> {
        // Local-only mode keeps no offer chain beyond this device.
        if (!core::FirebaseBootstrap::isInitialized())
            co_return;
        auto carrying = core::FirebaseService::instance()
                            .functions()
                            .callable(OrderAccessFunctions::kSyncOrderOfferChainAccess)
                            .call(addMissingArguments(orderId));
        co_await carrying;
    };
    return environment;
}

// When no `uuid` function is given, random QUuids without braces are used. The ids end up as
// document ids and group ids, so a supplied function has to return a new value on each call.
OrderRevisionController::OrderRevisionController(Order order, std::function<void(const Order &)> onOrderUpdated,
                                                 std::function<QString()> uuid, Environment environment)
    : order_(std::move(order))
    , onOrderUpdated_(std::move(onOrderUpdated))
    , uuid_(uuid ? std::move(uuid) : [] { return QUuid::createUuid().toString(QUuid::WithoutBraces); })
    , environment_(std::move(environment))
{
}

// Uses the environment's ownerId, so the id written into revisions follows the same rule as the
// owner id of offers. No user gives no id.
std::optional<QString> OrderRevisionController::actorId(const std::optional<auth::AppUser> &user) const
{
    if (!user)
        return std::nullopt;
    return environment_.ownerId(user);
}

// Takes in an order the back end now holds. The order store gets each one, siblings of a group
// included, while order_ and the listener follow only the order this controller was made for.
// order_ is set before the listener runs, so a listener that asks the controller sees the new
// state.
void OrderRevisionController::keepOrder(const Order &order)
{
    if (environment_.orderStore)
        environment_.orderStore().keepStoredOrder(order);
    if (order.id != order_.id)
        return;
    order_ = order;
    if (onOrderUpdated_)
        onOrderUpdated_(order_);
}

// Requests one revision for this order and each sibling, in a single commit. The orders are
// checked once up front, ids are prepared, and stageRequest() checks again and assigns the
// numbers. The answer is this order's own revision; if any order may not be revised, no revision
// is created.
QCoro::Task<std::optional<OrderRevision>> OrderRevisionController::submitRevisionRequest(QList<Order> siblings,
                                                                                         OrderRevisionRequestedConfiguration requestedConfiguration)
{
    const std::optional<auth::AppUser> user = environment_.currentUser();
    if (!user)
        co_return std::nullopt;
    const core::FirestorePathResolver paths = co_await environment_.scope();
    const Collections at(paths);

    // This order goes first and repeats are dropped: order A with siblings B, A and B gives A, B.
    // The first place matters, since the answer below is taken from the front of the list.
    QStringList orderIds{order_.id};
    for (const Order &sibling : siblings) {
        if (!orderIds.contains(sibling.id))
            orderIds.append(sibling.id);
    }
    // Every order checked as the back end holds it before anything is written.
    for (const QString &orderId : orderIds) {
        QCoro::Task<std::optional<Order>> readingOrder = orderAsStored(at.orders, orderId);
        const std::optional<Order> order = co_await std::move(readingOrder);
        QCoro::Task<QList<OrderRevision>> readingRevisions = OrderRevisionGroupResolver::storedRevisionsOf(at.revisions, orderId);
        const QList<OrderRevision> revisions = co_await std::move(readingRevisions);
        // stageRequest() makes the same test again, because another request can arrive between
        // this read and the commit.
        if (!order || !OrderRevisionPolicy::canRequestRevision(*order, user, OrderRevisionGroupResolver::newestPending(revisions)))
            co_return std::nullopt;
    }

    // Holds what the revisions of the request have in common. Id, order id and revision number are
    // left for stageRequest() to fill in for each order.
    OrderRevision shape;
    shape.requestedConfiguration = requestedConfiguration;
    shape.status = OrderRevisionStatus::pendingOffer;
    shape.requestedAt = OrderDetailController::now();
    shape.requestedByUserId = actorId(user);
    shape.reason = OrderRevisionReason::assemblySpace;
    shape.reasonNote = QString();
    shape.operationalCostInclVat = 0;
    shape.schemaVersion = OrderRevision::kSchemaVersion;
    // Only a request for several orders forms a group. With a single order, group id and order
    // list stay unset.
    if (orderIds.size() > 1) {
        shape.revisionGroupId = uuid_();
        shape.groupedOrderIds = orderIds;
    }
    // Ids are made before the transaction starts, so a repeated attempt writes to the same
    // documents instead of using new ones.
    QList<RequestSlot> places;
    for (const QString &orderId : orderIds)
        places.append(RequestSlot{orderId, uuid_()});

    const auth::AppUser requester = *user;
    // The lambda only passes its captures on. stageRequest() takes them by value, so its coroutine
    // owns copies across its awaits and each repeated attempt starts from the same input.
    QCoro::Task<std::optional<QList<OrderRevision>>> committing = paths.firestore().runTransaction<std::optional<QList<OrderRevision>>>(
        [at, places, shape, requester](cloud::Transaction &transaction) { return stageRequest(transaction, at, places, shape, requester); });
    const std::optional<QList<OrderRevision>> requested = co_await std::move(committing);
    if (!requested || requested->isEmpty())
        co_return std::nullopt;
    // stageRequest() keeps the sequence of `places`, so the front entry belongs to order_.
    const OrderRevision own = requested->first();
    co_return own;
}

// Links a finished offer to the given revision and the pending members of its group, and moves
// them to waiting for the customer. It then widens access to the offers of the orders concerned.
// Members whose order is gone are left out.
QCoro::Task<std::optional<OrderRevision>> OrderRevisionController::attachRevisionOffer(OrderRevision revision, offers::Offer offer,
                                                                                       RevisionOfferContext context)
{
    const std::optional<auth::AppUser> user = environment_.currentUser();
    // Checks the caller's copy to refuse early; `attach` repeats the test on the stored revision,
    // whose state decides.
    if (!user || !OrderRevisionPolicy::canCreateRevisionOffer(revision, user))
        co_return std::nullopt;
    const core::FirestorePathResolver paths = co_await environment_.scope();
    const Collections at(paths);
    OrderRevisionGroupResolver group(paths);
    QCoro::Task<QList<OrderRevision>> resolving = group.pendingMembers(revision);
    const QList<OrderRevision> found = co_await std::move(resolving);

    // Orders as the back end holds them: a deleted one drops its member, one that is no longer
    // approved stops the whole operation.
    QList<OrderRevision> members;
    // Kept for the access step after the commit; the transaction reads the orders again itself.
    QList<Order> orders;
    for (const OrderRevision &member : found) {
        QCoro::Task<std::optional<Order>> reading = orderAsStored(at.orders, member.orderId);
        const std::optional<Order> order = co_await std::move(reading);
        if (!order)
            continue;
        if (order->status != OrderStatus::approved)
            co_return std::nullopt;
        members.append(member);
        orders.append(*order);
    }
    if (members.isEmpty())
        co_return std::nullopt;

    // Time and actor are fixed once, so the members of a group carry the same values even when the
    // transaction is repeated.
    const cloud::Timestamp now = OrderDetailController::now();
    const std::optional<QString> actor = actorId(user);
    // Lets `attach` tell the revision the offer was made for from the other members, which are
    // held to the looser test.
    const QString givenId = revision.id;
    const auth::AppUser pricer = *user;
    const RevisionChange attach = [offer, context, now, actor, givenId, pricer](const OrderRevision &stored) -> std::optional<OrderRevision> {
        // The revision the offer was made for still waits for it; the others of its group may
        // already wait for the customer.
        if (!stored.isPending() || (stored.id == givenId && !OrderRevisionPolicy::canCreateRevisionOffer(stored, pricer)))
            return std::nullopt;
        OrderRevisionCopyWith attached;
        attached.status = OrderRevisionStatus::pendingCustomerApproval;
        attached.revisionOfferId = offer.id;
        attached.revisionOfferNumber = offer.offerNumber;
        attached.reason = context.reason;
        attached.reasonNote = context.reasonNote;
        attached.operationalCostBearer = context.operationalCostBearer;
        attached.operationalCostInclVat = context.operationalCostInclVat;
        attached.offerCreatedAt = now;
        attached.offerCreatedByUserId = actor;
        // Removes rejection data still on the stored revision, so it does not stand beside the new
        // offer.
        attached.clearRejection = true;
        return stored.copyWith(attached);
    };
    // The `true` makes each attempt confirm that the orders are still approved, since one may have
    // changed after the loop above read it.
    QCoro::Task<std::optional<QList<OrderRevision>>> committing = paths.firestore().runTransaction<std::optional<QList<OrderRevision>>>(
        [at, members, attach](cloud::Transaction &transaction) { return stageRevisionMoves(transaction, at, members, true, attach); });
    const std::optional<QList<OrderRevision>> saved = co_await std::move(committing);
    if (!saved)
        co_return std::nullopt;

    // Every offer the order names becomes visible to who sees the order. The back end lets only
    // who manages the order's access carry its list; for anyone else the revision offer already
    // starts with the order's viewers.
    if (environment_.syncOrderOfferChainAccess) {
        // Comes after the commit because the offer chain includes the revision offer just
        // attached. The transaction is finished by now, so an exception from here does not undo
        // the attachment.
        for (const Order &order : orders) {
            if (!OrderRecordAccessPolicy::canManageOrderAccess(order, *user))
                continue;
            QCoro::Task<void> carrying = environment_.syncOrderOfferChainAccess(order.id);
            co_await std::move(carrying);
        }
    }
    // Gives nullopt when the given revision itself was left out, for instance because its order is
    // gone, even if other members were saved.
    co_return withId(*saved, givenId);
}

// Asks the back end to approve the revision and takes over the orders it returns. Nothing is
// written from here, so the local checks only spare a call that could not succeed. The answer is
// this controller's order, or nullopt when the returned orders do not include it.
QCoro::Task<std::optional<Order>> OrderRevisionController::approveRevision(OrderRevision revision)
{
    const std::optional<auth::AppUser> user = environment_.currentUser();
    if (!user || !OrderRevisionPolicy::canApproveRevision(revision, user))
        co_return std::nullopt;
    // The orders are rebuilt from the revision offer, so without an offer id there is nothing to
    // approve.
    if (revision.revisionOfferId.value_or(QString()).trimmed().isEmpty())
        co_return std::nullopt;
    // The back end approves every waiting member, rebuilds their orders from the revision offer as
    // it stores it and files their records at its own time, all in one transaction.
    QCoro::Task<core::Caught<cloud::MapValue>> calling = core::caught(
        environment_.callFunction(OrderApprovalFunctions::kApproveOrderRevision, OrderApprovalFunctions::approveRevisionData(revision.id)));
    // The exception arrives as a value, which lets a refusal about stored state be told apart from
    // other failures before either leaves this method.
    const core::Caught<cloud::MapValue> answer = co_await std::move(calling);
    if (answer.error) {
        // Nothing to approve as stored (a member moved on, an order no longer approved, the offer
        // gone): nothing was written.
        if (isStateRefusal(answer.error))
            co_return std::nullopt;
        // Connection trouble, missing rights and the like are not a plain "nothing to approve", so
        // they reach the caller unchanged.
        std::rethrow_exception(answer.error);
    }
    std::optional<Order> own;
    // An approval can cover a whole group, so each returned order is kept and not just this one.
    // The value may be read here because the error case has left the method above.
    for (const Order &order : OrderApprovalFunctions::ordersOf(*answer.value)) {
        keepOrder(order);
        if (order.id == order_.id)
            own = order;
    }
    co_return own;
}

// Rejects the given revision and the pending members of its group with one shared reason. The
// orders themselves are not written.
QCoro::Task<std::optional<OrderRevision>> OrderRevisionController::rejectRevision(QString reason, OrderRevision revision)
{
    const std::optional<auth::AppUser> user = environment_.currentUser();
    if (!user || !OrderRevisionPolicy::canRejectRevision(revision, user))
        co_return std::nullopt;
    // The trimmed text is what gets stored; a reason of blanks alone refuses the operation before
    // anything is read.
    const QString text = reason.trimmed();
    if (text.isEmpty())
        co_return std::nullopt;
    const core::FirestorePathResolver paths = co_await environment_.scope();
    const Collections at(paths);
    OrderRevisionGroupResolver group(paths);
    QCoro::Task<QList<OrderRevision>> resolving = group.pendingMembers(revision);
    const QList<OrderRevision> found = co_await std::move(resolving);
    QList<OrderRevision> members;
    for (const OrderRevision &member : found) {
        // At this point a member that may not be rejected is merely skipped. Once it is in
        // `members`, the same finding inside the transaction stops the whole group.
        if (!OrderRevisionPolicy::canRejectRevision(member, user))
            continue;
        // A member whose order was deleted meanwhile stays as it is; the answer is the others'.
        QCoro::Task<std::optional<Order>> reading = orderAsStored(at.orders, member.orderId);
        const std::optional<Order> order = co_await std::move(reading);
        if (order)
            members.append(member);
    }
    if (members.isEmpty())
        co_return std::nullopt;

    const cloud::Timestamp now = OrderDetailController::now();
    const std::optional<QString> actor = actorId(user);
    const auth::AppUser rejecter = *user;
    // Tests the right again on the stored revision, since the customer's answer or a cancellation
    // may have arrived after the members were read.
    const RevisionChange reject = [text, now, actor, rejecter](const OrderRevision &stored) -> std::optional<OrderRevision> {
        if (!OrderRevisionPolicy::canRejectRevision(stored, rejecter))
            return std::nullopt;
        OrderRevisionCopyWith rejected;
        rejected.status = OrderRevisionStatus::rejected;
        rejected.rejectedAt = now;
        rejected.rejectedByUserId = actor;
        rejected.rejectionReason = text;
        return stored.copyWith(rejected);
    };
    // The `false` leaves the orders unread in the transaction: a rejection does not depend on the
    // order still being approved.
    QCoro::Task<std::optional<QList<OrderRevision>>> committing = paths.firestore().runTransaction<std::optional<QList<OrderRevision>>>(
        [at, members, reject](cloud::Transaction &transaction) { return stageRevisionMoves(transaction, at, members, false, reject); });
    const std::optional<QList<OrderRevision>> saved = co_await std::move(committing);
    if (!saved)
        co_return std::nullopt;
    co_return withId(*saved, revision.id);
}

// Cancels a revision together with its group. A pending one only changes its revisions, while an
// approved one also puts each order back on its baseline offer. The plans are made outside the
// transaction, stageCancel() confirms that their basis still holds, and the revision offer is
// deleted after the commit.
QCoro::Task<std::optional<OrderRevisionCancelResult>> OrderRevisionController::cancelRevision(OrderRevision revision)
{
    const std::optional<auth::AppUser> user = environment_.currentUser();
    if (!user || !OrderRevisionPolicy::canCancelRevision(order_, revision, user))
        co_return std::nullopt;
    const core::FirestorePathResolver paths = co_await environment_.scope();
    const Collections at(paths);
    OrderRevisionGroupResolver group(paths);
    const bool approved = revision.status == OrderRevisionStatus::approved;
    // After approval the members are found by the offer they share; before it, by being pending in
    // the same group.
    QCoro::Task<QList<OrderRevision>> resolving = approved ? group.membersSharingOffer(revision) : group.pendingMembers(revision);
    const QList<OrderRevision> members = co_await std::move(resolving);

    // Every order and its baseline resolved, and every revert computed, before the first write:
    // a missing baseline or a member that is no longer active stops the cancellation with
    // nothing changed.
    QList<RevertPlan> reverts;
    if (approved) {
        OrderRevisionBaselineResolver baselines(paths);
        for (const OrderRevision &member : members) {
            QCoro::Task<std::optional<Order>> readingOrder = orderAsStored(at.orders, member.orderId);
            const std::optional<Order> order = co_await std::move(readingOrder);
            // A deleted order needs no way back, so it gets no plan. Its revision remains in
            // `members` and is cancelled with the others.
            if (!order)
                continue;
            // The revision offer may already be gone. The resolver then goes without its parent id
            // and falls back to financial records, earlier revisions and the order.
            QCoro::Task<std::optional<offers::Offer>> readingOffer = offerAsStored(at.offers, member.revisionOfferId.value_or(QString()));
            const std::optional<offers::Offer> revisionOffer = co_await std::move(readingOffer);
            QCoro::Task<std::optional<offers::Offer>> resolvingBaseline = baselines.resolveBaselineOffer(*order, member, revisionOffer);
            const std::optional<offers::Offer> baseline = co_await std::move(resolvingBaseline);
            if (!baseline)
                co_return std::nullopt;
            // Back on an earlier revision offer, the order's price is its share in that revision's group.
            QStringList baselineGroup;
            // An ordinary offer as baseline leaves the group list empty; only a revision offer can
            // carry a price shared among several orders.
            if (baseline->isRevision) {
                QCoro::Task<QList<OrderRevision>> readingRevisions = OrderRevisionGroupResolver::storedRevisionsOf(at.revisions, order->id);
                const QList<OrderRevision> history = co_await std::move(readingRevisions);
                baselineGroup = OrderRevisionGroupResolver::groupCarrying(history, baseline->id);
            }
            // Keeps the order as read beside the reverted one: stageCancel() compares against it
            // and derives the changed fields from it.
            reverts.append(RevertPlan{member.id, *order, OrderRevisionRevertService::revertApprovedRevision(*baseline, *order, member, baselineGroup)});
        }
    }

    // For a pending revision `reverts` is empty, so the transaction touches no order.
    QCoro::Task<std::optional<CancelOutcome>> committing = paths.firestore().runTransaction<std::optional<CancelOutcome>>(
        [at, members, reverts](cloud::Transaction &transaction) { return stageCancel(transaction, at, members, reverts); });
    const std::optional<CancelOutcome> outcome = co_await std::move(committing);
    if (!outcome)
        co_return std::nullopt;

    OrderRevisionCancelResult result;
    // Index i is valid in both lists because stageCancel() adds one order for each plan, in the
    // same sequence.
    for (int i = 0; i < outcome->orders.size(); ++i) {
        const Order &reverted = outcome->orders.at(i);
        const Order &before = reverts.at(i).before;
        // Putting an order back can drop production runs that came with the revision. Each one
        // lost is logged here, as the reverted order no longer shows it.
        for (const OrderProductionPipelineRun &run : before.productionRuns) {
            if (!reverted.productionRuns.contains(run))
                qDebug().noquote() << QStringLiteral("Order revision cancel removed production run %1 of order %2")
                                          .arg(run.revisionNumber)
                                          .arg(reverted.id);
        }
        keepOrder(reverted);
        if (reverted.id == order_.id)
            result.order = reverted;
    }

    // The revision offer goes last, once no order follows it any more.
    const QString offerId = revision.revisionOfferId.value_or(QString()).trimmed();
    // Uses the id from the caller's revision, since the stored one was cleared by the commit.
    if (!offerId.isEmpty()) {
        QCoro::Task<std::optional<offers::Offer>> readingOffer = offerAsStored(at.offers, offerId);
        const std::optional<offers::Offer> offer = co_await std::move(readingOffer);
        // An offer that is already gone, or that this user may not delete, is left alone and the
        // cancellation still counts as done.
        if (offer && offers::OfferDeletePolicy::canDeleteRevisionOffer(*offer, user)) {
            // Deletes through the offer store when the environment has one, and otherwise removes
            // the document directly.
            QCoro::Task<void> deleting = environment_.offerStore ? environment_.offerStore().deleteOffer(offerId)
                                                                 : at.offers.doc(offerId).deleteDocument();
            co_await std::move(deleting);
        }
    }

    // Prefers the revision as it was written. If the group search did not return the given
    // revision, the caller's copy is cancelled in memory so the result still describes it.
    if (const std::optional<OrderRevision> saved = withId(outcome->revisions, revision.id)) {
        result.revision = *saved;
    } else {
        OrderRevisionCopyWith cancel;
        cancel.status = OrderRevisionStatus::cancelled;
        cancel.clearRevisionOffer = true;
        cancel.clearOperationalCost = true;
        cancel.clearRejection = true;
        result.revision = revision.copyWith(cancel);
    }
    co_return result;
}

// Turns a plain offer draft into a revision offer tied to its order and parent offer. It works on
// values alone and saves nothing.
offers::Offer OrderRevisionController::decorateRevisionOfferDraft(const offers::Offer &draft, const RevisionOfferContext &context)
{
    const offers::RevisionOfferContext offerContext = context.toOfferContext();
    // Both conditions are needed: a customer cost of 150 travels with the offer, while a customer
    // cost of 0, or 150 borne by someone else, does not.
    const bool costTravels = context.operationalCostBearer == OrderRevisionOperationalCostBearer::customer && context.operationalCostInclVat > 0;
    // Works out who may see the new offer from the draft's creator, the order and the parent
    // offer, so the order's viewers have it from the start.
    const QStringList grants = offers::RecordAccessPolicy::initialRevisionOfferGrants(draft.createdByUserId, offerContext.order, context.parentOffer);
    offers::Offer offer = offers::OfferRevisionFactory::decorateRevisionOffer(draft, context.order.id, context.parentOffer,
                                                                             context.offerRevisionNumber, context.revisionOfferNumber(), grants);
    // A cost the manufacturer or a third party bears is not the customer's to pay: such an offer
    // carries neither field and bills its plain price.
    if (costTravels) {
        // Rounded here, so the offer carries a cent amount even if the context holds a finer one.
        offer.revisionOperationalCostInclVat = core::MoneyRounding::toCents(context.operationalCostInclVat);
        offer.revisionOperationalCostBearer = OrderRevisionOperationalCostBearerStorage::storageValue(OrderRevisionOperationalCostBearer::customer);
    }
    return offer;
}

} // namespace features::orders
