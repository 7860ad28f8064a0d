/*
 * Carries out the approval of an order and of an order revision on the back end's side. Each
 * handler checks its id argument, identifies the caller, gathers settings and time in one
 * ApprovalInput, and passes it as a shared const pointer to a transaction. The staging coroutines
 * read and judge every document they need before their first write, so a refusal leaves nothing
 * half done. Checks made ahead of the revision's transaction only refuse early; the transaction
 * judges the members again. The static methods at the end build the requests and read the answers
 * with the handlers' own keys.
 */
#include "features/orders/backend/order_approval_functions.h"

#include "cloud/back_end_exception.h"
#include "cloud/documents/collection_reference.h"
#include "cloud/documents/document_snapshot.h"
#include "cloud/documents/resource_path.h"
#include "cloud/documents/set_options.h"
#include "cloud/documents/transaction.h"
#include "cloud/functions/functions_constants.h"
#include "core/utils/app_clock.h"
#include "features/offers/backend/offer_function_caller.h"
#include "features/orders/backend/order_function_caller.h"
#include "features/orders/domain/financial_record.h"
#include "features/orders/domain/order_json.h"
#include "features/orders/domain/order_revision.h"
#include "features/orders/domain/rules/order_store_fields.h"
#include "features/orders/domain/rules/order_workflow_changes.h"
#include "features/orders/domain/rules/order_revision_apply_service.h"
#include "features/orders/domain/rules/order_revision_group_resolver.h"
#include "features/orders/domain/rules/financial_record_builder.h"
#include "features/orders/domain/rules/order_approval_policy.h"
#include "features/orders/domain/rules/order_revision_policy.h"
#include "features/orders/domain/rules/order_source_offer_pricing_snapshot.h"
#include "features/orders/domain/rules/order_visibility.h"

#include <memory>

namespace features::orders {

namespace {

// The handlers and the client-side helpers below share these keys, so a renamed key changes both
// ends of the call.
const QString kOrderId = QStringLiteral("orderId");
const QString kRevisionId = QStringLiteral("revisionId");
const QString kOrder = QStringLiteral("order");
const QString kOrders = QStringLiteral("orders");

// Being [[noreturn]], it may end a function that owes a value, as in the catch of readable(), and
// the code after a guard may dereference the optional that the guard tested.
[[noreturn]] void fail(const char *code, const QString &message)
{
    throw cloud::BackEndException(QString::fromLatin1(cloud::functions::kPlugin), QString::fromLatin1(code), message);
}

// A missing key, a value that is not text and blank text all end as the same empty string and get
// the same refusal. Surrounding spaces are dropped, so " ab1 " is looked up as "ab1".
QString idArgument(const cloud::MapValue &data, const QString &key)
{
    const auto it = data.find(key);
    const QString id = it != data.end() && it->second.isString() ? it->second.toString().trimmed() : QString();
    if (id.isEmpty())
        fail(cloud::codes::kInvalidArgument, QStringLiteral("\"%1\" is needed.").arg(key));
    // The id becomes part of a document path, so it is tested here. The path check's own exception
    // is replaced, and the caller sees an invalid argument that names the key.
    try {
        cloud::ResourcePath::validateId(id);
    } catch (const cloud::BackEndException &) {
        fail(cloud::codes::kInvalidArgument, QStringLiteral("\"%1\" names nothing.").arg(key));
    }
    return id;
}

// The back end's time as the order's time fields keep it (whole milliseconds).
cloud::Timestamp backEndNow()
{
    // The division drops the part below a millisecond: 1234567 microseconds become 1234
    // milliseconds.
    return cloud::Timestamp::fromMillisecondsSinceEpoch(core::AppClock::instance().nowMicroseconds() / 1000);
}

// A document the approval needs and cannot read stops it: nothing is approved on a guess.
template <typename T>
std::optional<T> readable(const cloud::DocumentSnapshot &doc)
{
    // An empty optional passes through, and the callers treat it as a document that is not there.
    // Only a read that throws becomes a failed precondition, so "missing" and "unreadable" stay
    // apart.
    try {
        return OrderStoreFields::read<T>(doc);
    } catch (const std::exception &) {
        fail(cloud::codes::kFailedPrecondition, QStringLiteral("A stored document cannot be read: ") + doc.id());
    }
}

// The stored form gets the id added as a field, because ordersOf() skips an entry that has no text
// under "id".
cloud::MapValue documentOf(const Order &order)
{
    cloud::MapValue document = OrderJson::toFirestore(order);
    document[QStringLiteral("id")] = cloud::Value(order.id);
    return document;
}

// What a transaction of an approval needs, on the heap: GCC 12 mislays class objects held
// directly in coroutine frames.
struct ApprovalInput {
    cloud::DocumentStore store;
    core::FirestorePathResolver firm;
    // A blank user until approvalBy() puts the caller here; the policies must not be asked before
    // that.
    auth::AppUser approver{QString(), QString(), QString()};
    QString uid;
    // The defaults only fill the field until a handler has read the firm's own settings, which
    // must happen before the transaction starts.
    core::OrganizationSettings settings = core::OrganizationSettings::defaults();
    // Taken once before the transaction, so a repeated attempt stamps the same time, and the order
    // and its financial record agree on it.
    cloud::Timestamp now;
    QString orderId;
    // A revision's approval: its offer and the members to approve.
    QString offerId;
    // The transaction takes only the id, order id and revision number from these copies and reads
    // the documents again.
    QList<OrderRevision> members;

    ApprovalInput(cloud::DocumentStore s, core::FirestorePathResolver f)
        : store(std::move(s))
        , firm(std::move(f))
    {
    }
};

// ---- the order ------------------------------------------------------------------------------

QCoro::Task<Order> stageOrderApproval(cloud::Transaction &tx, std::shared_ptr<const ApprovalInput> in)
{
    // The order, its offer and the counter are all read before the first write, the sequence
    // Firestore transactions require. A new read belongs above the writes too.
    const cloud::DocumentReference orderRef = in->firm.ordersCollection().doc(in->orderId);
    const cloud::DocumentSnapshot orderDoc = co_await tx.get(orderRef);
    const std::optional<Order> stored = readable<Order>(orderDoc);
    // An order outside the caller's sight gets the same answer as one that does not exist.
    if (!stored || !OrderVisibility::canViewOrder(*stored, in->approver))
        fail(cloud::codes::kNotFound, QStringLiteral("No such order."));
    // The policy judges the order as this attempt read it, so an attempt that runs again after a
    // lost race decides on the new state, not on the earlier one.
    if (!OrderApprovalPolicy::canApproveOrder(*stored, in->approver))
        fail(cloud::codes::kFailedPrecondition, QStringLiteral("The order as stored cannot be approved by the caller."));

    // The active source offer wins unless it is absent or blank. With an active id of " B2 " the
    // result is "B2"; with a blank active id and a source id of "A7" it is "A7".
    const QString offerId = stored->activeSourceOfferId.value_or(QString()).trimmed().isEmpty()
        ? stored->sourceOfferId.trimmed()
        : stored->activeSourceOfferId->trimmed();
    std::optional<offers::Offer> offer;
    // A slash would make the id address a deeper path instead of a document of the offers
    // collection. Such an id, like an empty one, is not looked up and ends in the not-found
    // refusal below.
    if (!offerId.isEmpty() && !offerId.contains(QLatin1Char('/'))) {
        const cloud::DocumentSnapshot offerDoc = co_await tx.get(in->firm.offersCollection().doc(offerId));
        offer = readable<offers::Offer>(offerDoc);
    }
    if (!offer)
        fail(cloud::codes::kNotFound, QStringLiteral("The order's offer is not there."));

    const cloud::DocumentReference counterRef = in->firm.workOrderCounterDocument();
    // An order that already has a number neither reads nor writes the counter, so its approval
    // does not compete with others for it. A counter document that does not exist leaves the
    // optional empty, and lastWorkOrderNumber() settles what that counts as.
    const bool allocate = !stored->workOrderNumber.has_value();
    std::optional<cloud::MapValue> counter;
    if (allocate) {
        const cloud::DocumentSnapshot counterDoc = co_await tx.get(counterRef);
        if (counterDoc.exists())
            counter = counterDoc.data();
    }
    // If the last number is 41, a new order gets 42; an order that holds 17 keeps 17. The stored
    // number is dereferenced only when it is present.
    const qint64 number = allocate ? OrderWorkflowChanges::lastWorkOrderNumber(counter) + 1 : *stored->workOrderNumber;
    const std::optional<Order> approved =
        OrderWorkflowChanges::approved(*stored, in->approver, in->uid, number, in->now, in->settings.productionStages());
    // The workflow step can refuse too, by returning nothing. No write has been staged at this
    // point.
    if (!approved)
        fail(cloud::codes::kFailedPrecondition, QStringLiteral("The order as stored cannot be approved by the caller."));
    // The record is built from the approved order, while the unit's share of the offer's price is
    // worked out from the order as it was stored.
    const FinancialRecord record =
        FinancialRecordBuilder::fromOfferAndOrder(*offer, *approved, OrderSourceOfferPricingSnapshot::shareOf(*offer, *stored), in->settings,
                                                  in->now, in->uid);
    // Writing the number back is what makes two approvals collide on the counter, so that they
    // cannot both take 42. The merge leaves other fields of the counter document as they are.
    if (allocate) {
        cloud::MapValue moved;
        moved[QString::fromLatin1(OrderWorkflowChanges::kCounterCurrentKey)] = cloud::Value(number);
        tx.set(counterRef, moved, cloud::SetOptions::merge());
    }
    tx.set(in->firm.financialRecordsCollection().doc(record.id), record.toFirestore());
    // Only the changes between the stored and the approved order are sent. An update needs an
    // existing document, which the read above has established.
    tx.update(orderRef, OrderStoreFields::orderUpdates(*stored, *approved));
    co_return OrderStoreFields::asStored(*approved);
}

cloud::MapValue approvedOrderAnswer(const Order &order)
{
    cloud::MapValue answer;
    answer[kOrder] = cloud::Value(documentOf(order));
    return answer;
}

// The caller's approval in its firm, before anything is read.
std::shared_ptr<ApprovalInput> approvalBy(const cloud::CallableRequest &request, const OrderFunctionCaller &caller)
{
    // The pointer is not const yet, because the handlers go on filling the input; they freeze it
    // just before the transaction. The paths are built on request.store, not on the caller's own
    // store, so the handlers have to check visibility themselves.
    const auto input = std::make_shared<ApprovalInput>(request.store, caller.paths(request.store));
    input->approver = caller.user;
    input->uid = request.caller.uid;
    return input;
}

QCoro::Task<cloud::MapValue> approveOrder(cloud::CallableRequest request)
{
    // The argument is checked before the first co_await, so a malformed call costs no lookup.
    const QString orderId = idArgument(request.data, kOrderId);
    QCoro::Task<OrderFunctionCaller> identifying = OrderFunctionCaller::of(request);
    const OrderFunctionCaller caller = co_await std::move(identifying);
    const std::shared_ptr<ApprovalInput> input = approvalBy(request, caller);
    input->orderId = orderId;
    // The settings are read once, ahead of the transaction, so all its attempts work with the same
    // production stages and pricing settings.
    QCoro::Task<core::OrganizationSettings> reading = offers::firmSettings(input->firm);
    input->settings = co_await std::move(reading);
    input->now = backEndNow();

    // Approvals of several computers at once all write the one counter: each attempt that lost
    // the race reads it again.
    std::shared_ptr<const ApprovalInput> frozen = input;
    // The lambda only starts the coroutine, which takes the shared pointer by value; the
    // coroutine's frame thus keeps the input alive through its suspensions. Each attempt begins
    // from the same frozen input.
    QCoro::Task<Order> committed = request.store.runTransaction<Order>(
        [frozen](cloud::Transaction &tx) { return stageOrderApproval(tx, frozen); }, OrderWorkflowChanges::kApprovalAttempts);
    const Order approved = co_await std::move(committed);
    const cloud::MapValue answer = approvedOrderAnswer(approved);
    co_return answer;
}

// ---- a revision ----------------------------------------------------------------------------

struct MemberState {
    // Both documents as the transaction read them, before any change; the order is needed later as
    // the "before" side of the update.
    OrderRevision revision;
    Order order;
};

// Made outside the coroutine: GCC 12 mislays brace-initialised aggregates in coroutine frames.
MemberState memberState(const OrderRevision &revision, const Order &order)
{
    return MemberState{revision, order};
}

// Works in two passes: the first reads and checks every member, the second computes and stages the
// writes. With three members of which the last one fails its check, nothing has been staged for
// the first two either. Merging the passes would put reads after writes.
QCoro::Task<QList<Order>> stageRevisionApproval(cloud::Transaction &tx, std::shared_ptr<const ApprovalInput> in)
{
    const cloud::DocumentSnapshot offerDoc = co_await tx.get(in->firm.offersCollection().doc(in->offerId));
    const std::optional<offers::Offer> offer = readable<offers::Offer>(offerDoc);
    if (!offer)
        fail(cloud::codes::kNotFound, QStringLiteral("The revision offer is not there."));
    QList<MemberState> states;
    for (const OrderRevision &member : in->members) {
        const cloud::DocumentSnapshot revisionDoc = co_await tx.get(in->firm.orderRevisionsCollection().doc(member.id));
        const cloud::DocumentSnapshot orderDoc = co_await tx.get(in->firm.ordersCollection().doc(member.orderId));
        const cloud::DocumentSnapshot recordDoc =
            co_await tx.get(in->firm.financialRecordsCollection().doc(FinancialRecord::documentId(member.orderId, member.revisionNumber)));
        // Unlike in membersToApprove(), a missing order is no reason to skip a member here: the
        // member was chosen with its order present, so its absence means the group changed, and
        // the whole approval is refused.
        const std::optional<OrderRevision> revision = readable<OrderRevision>(revisionDoc);
        const std::optional<Order> order = readable<Order>(orderDoc);
        // A record is filed once: one already there for this revision is never replaced.
        if (!revision || !order || order->status != OrderStatus::approved || !OrderRevisionPolicy::canApproveRevision(*revision, in->approver)
            || revision->revisionOfferId != in->offerId || recordDoc.exists())
            fail(cloud::codes::kFailedPrecondition, QStringLiteral("A member of the revision changed meanwhile."));
        states.append(memberState(*revision, *order));
    }
    QList<Order> changedOrders;
    for (const MemberState &state : states) {
        // The approval's time and user come from the input, so every member of the group carries
        // the same ones. An earlier rejection is cleared in the same step.
        OrderRevisionCopyWith approval;
        approval.status = OrderRevisionStatus::approved;
        approval.customerApprovedAt = in->now;
        approval.customerApprovedByUserId = in->uid;
        approval.clearRejection = true;
        const OrderRevision approved = state.revision.copyWith(approval);
        // The result is a separate order and state.order stays as read, because orderUpdates()
        // below compares the two.
        const Order changed = OrderRevisionApplyService::applyApprovedRevision(state.order, approved, *offer, in->settings.productionStages(),
                                                                               in->now, in->settings.kdvRate());
        // The share is worked out over the ids of the grouped orders, since one revision offer can
        // cover several orders. The revision's number and id tie the record to this revision; the
        // approval of a plain order passes neither.
        const FinancialRecord record = FinancialRecordBuilder::fromOfferAndOrder(
            *offer, changed, OrderSourceOfferPricingSnapshot::shareOf(*offer, changed, approved.effectiveGroupedOrderIds()), in->settings,
            in->now, in->uid, approved.revisionNumber, approved.id);
        tx.set(in->firm.orderRevisionsCollection().doc(approved.id), approved.toFirestore());
        const auto updates = OrderStoreFields::orderUpdates(state.order, changed);
        // A revision may leave the order's stored fields unchanged. The empty update is then
        // skipped, but the revision and the record are still written and the order still appears
        // in the answer.
        if (!updates.empty())
            tx.update(in->firm.ordersCollection().doc(changed.id), updates);
        tx.set(in->firm.financialRecordsCollection().doc(record.id), record.toFirestore());
        changedOrders.append(OrderStoreFields::asStored(changed));
    }
    co_return changedOrders;
}

// The list keeps the order in which the members were approved, and it stands under "orders", where
// the single approval uses "order".
cloud::MapValue approvedOrdersAnswer(const QList<Order> &orders)
{
    cloud::ArrayValue documents;
    for (const Order &order : orders)
        documents.emplace_back(documentOf(order));
    cloud::MapValue answer;
    answer[kOrders] = cloud::Value(std::move(documents));
    return answer;
}

// The members the customer's answer covers, as stored now: of the revision's group, those that
// wait for the customer and that the caller may approve, whose order is still there. An order of
// the group that is no longer approved stops the whole approval.
QCoro::Task<QList<OrderRevision>> membersToApprove(std::shared_ptr<const ApprovalInput> in, OrderRevision revision)
{
    const cloud::CollectionReference revisions = in->firm.orderRevisionsCollection();
    // The resolver is given a function that loads the stored revisions of one order. The lambda
    // holds its own copy of the collection reference, and the resolver itself must live until the
    // task below has finished.
    OrderRevisionGroupResolver group([revisions](QString orderId) { return OrderRevisionGroupResolver::storedRevisionsOf(revisions, std::move(orderId)); });
    QCoro::Task<QList<OrderRevision>> resolving = group.pendingMembers(revision);
    const QList<OrderRevision> found = co_await std::move(resolving);
    QList<OrderRevision> members;
    // If the resolver finds members A, B and C and B's order is gone, A and C are returned. If B's
    // order is there but not approved, the call fails and none is returned.
    for (const OrderRevision &member : found) {
        if (!OrderRevisionPolicy::canApproveRevision(member, in->approver))
            continue;
        // This read is outside the transaction and only selects members; stageRevisionApproval()
        // reads the same order again before it relies on it.
        QCoro::Task<cloud::DocumentSnapshot> reading = in->firm.ordersCollection().doc(member.orderId).get();
        const cloud::DocumentSnapshot orderDoc = co_await std::move(reading);
        const std::optional<Order> order = readable<Order>(orderDoc);
        if (!order)
            continue;
        if (order->status != OrderStatus::approved)
            fail(cloud::codes::kFailedPrecondition, QStringLiteral("An order of the revision's group is no longer approved."));
        members.append(member);
    }
    co_return members;
}

QCoro::Task<cloud::MapValue> approveOrderRevision(cloud::CallableRequest request)
{
    const QString revisionId = idArgument(request.data, kRevisionId);
    QCoro::Task<OrderFunctionCaller> identifying = OrderFunctionCaller::of(request);
    const OrderFunctionCaller caller = co_await std::move(identifying);
    const std::shared_ptr<ApprovalInput> input = approvalBy(request, caller);

    QCoro::Task<cloud::DocumentSnapshot> readingRevision = input->firm.orderRevisionsCollection().doc(revisionId).get();
    const cloud::DocumentSnapshot revisionDoc = co_await std::move(readingRevision);
    const std::optional<OrderRevision> revision = readable<OrderRevision>(revisionDoc);
    // The order can be looked up only through the revision's order id. If the revision is missing,
    // the optional stays empty and the test below gives one answer for a missing revision, a
    // missing order and an order the caller may not see.
    std::optional<Order> order;
    if (revision) {
        QCoro::Task<cloud::DocumentSnapshot> readingOrder = input->firm.ordersCollection().doc(revision->orderId).get();
        const cloud::DocumentSnapshot orderDoc = co_await std::move(readingOrder);
        order = readable<Order>(orderDoc);
    }
    if (!revision || !order || !OrderVisibility::canViewOrder(*order, caller.user))
        fail(cloud::codes::kNotFound, QStringLiteral("No such revision."));
    // The offer id must be present and not blank here, because the next line dereferences it and
    // the transaction uses it as a document id.
    if (!OrderRevisionPolicy::canApproveRevision(*revision, caller.user) || revision->revisionOfferId.value_or(QString()).trimmed().isEmpty())
        fail(cloud::codes::kFailedPrecondition, QStringLiteral("The revision as stored cannot be approved by the caller."));
    input->offerId = revision->revisionOfferId->trimmed();
    // Gathering members needs only the firm's paths and the approver, which approvalBy() has
    // already set; settings and time are filled in once there is something to approve.
    QCoro::Task<QList<OrderRevision>> gathering = membersToApprove(input, *revision);
    input->members = co_await std::move(gathering);
    // Without this test an empty list would pass through the transaction, write nothing and be
    // answered as a success with no orders.
    if (input->members.isEmpty())
        fail(cloud::codes::kFailedPrecondition, QStringLiteral("No member of the revision waits for the customer."));
    QCoro::Task<core::OrganizationSettings> reading = offers::firmSettings(input->firm);
    input->settings = co_await std::move(reading);
    input->now = backEndNow();

    std::shared_ptr<const ApprovalInput> frozen = input;
    // No attempt count is given, unlike in approveOrder(): this path takes no work-order number
    // and so does not compete for the counter.
    QCoro::Task<QList<Order>> committed =
        request.store.runTransaction<QList<Order>>([frozen](cloud::Transaction &tx) { return stageRevisionApproval(tx, frozen); });
    const QList<Order> changed = co_await std::move(committed);
    const cloud::MapValue answer = approvedOrdersAnswer(changed);
    co_return answer;
}

} // namespace

void OrderApprovalFunctions::registerIn(cloud::FunctionRegistry &registry)
{
    registry.registerCallable(kApproveOrder, approveOrder);
    registry.registerCallable(kApproveOrderRevision, approveOrderRevision);
}

// The id is sent as given; trimming and validation happen in idArgument() on the other side.
cloud::MapValue OrderApprovalFunctions::approveOrderData(const QString &orderId)
{
    cloud::MapValue data;
    data[kOrderId] = cloud::Value(orderId);
    return data;
}

cloud::MapValue OrderApprovalFunctions::approveRevisionData(const QString &revisionId)
{
    cloud::MapValue data;
    data[kRevisionId] = cloud::Value(revisionId);
    return data;
}

// Reads the answers of both callables, so the client needs no separate reader for each. An answer
// with neither key gives an empty list.
QList<Order> OrderApprovalFunctions::ordersOf(const cloud::MapValue &answer)
{
    QList<cloud::Value> documents;
    if (const auto one = answer.find(kOrder); one != answer.end())
        documents << one->second;
    if (const auto many = answer.find(kOrders); many != answer.end() && many->second.isArray()) {
        for (const cloud::Value &entry : many->second.toArray())
            documents << entry;
    }
    QList<Order> orders;
    // An entry that is not a map or has no text id is passed over, so the list can be shorter than
    // the answer. The single "order" value was added unchecked above and is tested here as well.
    for (const cloud::Value &entry : documents) {
        if (!entry.isMap())
            continue;
        const cloud::MapValue document = entry.toMap();
        const auto id = document.find(QStringLiteral("id"));
        if (id != document.end() && id->second.isString())
            orders << OrderJson::fromFirestore(id->second.toString(), document);
    }
    return orders;
}

} // namespace features::orders
