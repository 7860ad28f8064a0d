#include "features/orders/services/order_detail_workflow_ops.h"
#include "features/features_namespace.h"

#include "cloud/back_end_exception.h"
#include "cloud/documents/set_options.h"
#include "cloud/documents/transaction.h"
#include "features/orders/controllers/order_detail_controller.h"
#include "features/orders/models/financial_record.h"
#include "features/orders/models/order_json.h"
#include "features/orders/orders_errors.h"
#include "features/orders/utils/financial_record_builder.h"
#include "features/orders/utils/order_approval_policy.h"
#include "features/orders/utils/order_production_stage_policy.h"
#include "features/orders/utils/order_production_stage_resolver.h"

#include <exception>
#include <memory>

namespace features::orders {

namespace {

// Clears a controller's busy flag on every way out of an operation.
class BusyScope {
public:
    BusyScope(OrderDetailController &controller, void (OrderDetailController::*setter)(bool))
        : controller_(controller)
        , setter_(setter)
    {
        (controller_.*setter_)(true);
    }
    ~BusyScope() { (controller_.*setter_)(false); }
    BusyScope(const BusyScope &) = delete;
    BusyScope &operator=(const BusyScope &) = delete;

private:
    OrderDetailController &controller_;
    void (OrderDetailController::*setter_)(bool);
};

QString ownerOf(OrderDetailController &controller)
{
    return controller.environment().ownerId(controller.environment().currentUser()).value_or(QString());
}

// The stage progress the screen showed: a stage operation applies to that and to nothing else.
bool sameProgress(const Order &shown, const Order &stored)
{
    return OrderProductionStageResolver::activeRun(shown) == OrderProductionStageResolver::activeRun(stored);
}

struct ApprovalOutcome {
    std::optional<Order> stored;
    std::optional<Order> approved;
};

// What an approval's transaction needs, on the heap: GCC 12 mislays class objects held directly
// in coroutine frames.
struct ApprovalInput {
    cloud::DocumentReference orderDocument;
    cloud::DocumentReference counterDocument;
    cloud::CollectionReference records;
    offers::Offer source;
    auth::AppUser approver{QString(), QString(), QString()};
    QString owner;
    cloud::Timestamp now;
    QStringList stages;
};

// The changed order as the controller publishes it, or the stale-state failure with the order as
// stored. A plain function: the coroutines only await and return.
std::optional<Order> published(OrderDetailController &controller, const ApprovalOutcome &outcome)
{
    if (!outcome.approved) {
        if (outcome.stored)
            controller.publish(*outcome.stored);
        throw OrderStaleStateError(outcome.stored);
    }
    controller.publish(*outcome.approved);
    return outcome.approved;
}

// The approval's writes once the order and the counter are read; none when the order as stored
// no longer allows it.
void stageApprovalWrites(cloud::Transaction &transaction, const ApprovalInput &input, const std::optional<cloud::MapValue> &counter,
                         ApprovalOutcome &outcome)
{
    const Order &stored = *outcome.stored;
    const bool allocate = !stored.workOrderNumber.has_value();
    const qint64 number = allocate ? OrderDetailWorkflowOps::lastWorkOrderNumber(counter) + 1 : *stored.workOrderNumber;
    const std::optional<Order> approved = OrderDetailWorkflowOps::approved(stored, input.approver, input.owner, number, input.now, input.stages);
    if (!approved)
        return;
    outcome.approved = OrderDetailController::asStored(*approved);
    OrderCopyWith numbering;
    numbering.workOrderNumber = number;
    const FinancialRecord record = FinancialRecordBuilder::fromOfferAndOrder(input.source, stored.copyWith(numbering), input.now, input.owner);
    if (allocate) {
        cloud::MapValue moved;
        moved[QString::fromLatin1(OrderDetailWorkflowOps::kCounterCurrentKey)] = cloud::Value(number);
        transaction.set(input.counterDocument, moved, cloud::SetOptions::merge());
    }
    transaction.set(input.records.doc(record.id), record.toFirestore());
    transaction.update(input.orderDocument, OrderDetailController::fieldUpdates(stored, *approved));
}

// One attempt of an approval. The number, the record and the order commit together or not at
// all: no number is taken for an approval that does not stand, and no order is approved without
// its record.
QCoro::Task<ApprovalOutcome> stageApproval(cloud::Transaction &transaction, std::shared_ptr<const ApprovalInput> input)
{
    const cloud::DocumentSnapshot snapshot = co_await transaction.get(input->orderDocument);
    ApprovalOutcome outcome;
    if (!snapshot.exists())
        co_return outcome;
    outcome.stored = OrderJson::fromDocument(snapshot);
    if (!OrderApprovalPolicy::canApproveOrder(*outcome.stored, input->approver))
        co_return outcome;
    std::optional<cloud::MapValue> counter;
    const bool allocate = !outcome.stored->workOrderNumber.has_value();
    if (allocate) {
        const cloud::DocumentSnapshot counterSnapshot = co_await transaction.get(input->counterDocument);
        if (counterSnapshot.exists())
            counter = counterSnapshot.data();
    }
    stageApprovalWrites(transaction, *input, counter, outcome);
    co_return outcome;
}

} // namespace

qint64 OrderDetailWorkflowOps::lastWorkOrderNumber(const std::optional<cloud::MapValue> &counter)
{
    if (!counter)
        return kWorkOrderNumberBeforeFirst;
    const auto current = counter->find(QString::fromLatin1(kCounterCurrentKey));
    if (current == counter->end() || !current->second.isNumber())
        return kWorkOrderNumberBeforeFirst;
    return current->second.toInteger();
}

std::optional<Order> OrderDetailWorkflowOps::approved(const Order &order, const auth::AppUser &user, const QString &ownerId,
                                                      qint64 workOrderNumber, const cloud::Timestamp &now, const QStringList &stages)
{
    if (!OrderApprovalPolicy::canApproveOrder(order, user))
        return std::nullopt;
    // A number once given stays the order's.
    if (order.workOrderNumber && *order.workOrderNumber != workOrderNumber)
        return std::nullopt;
    OrderCopyWith changes;
    changes.workOrderNumber = workOrderNumber;
    changes.status = OrderStatus::approved;
    changes.approvedByUserId = ownerId;
    changes.approvedAt = now;
    changes.productionStageSnapshot = stages;
    return order.copyWith(changes);
}

std::optional<Order> OrderDetailWorkflowOps::rejected(const Order &order, const auth::AppUser &user, const QString &ownerId,
                                                      const QString &reason, const cloud::Timestamp &now)
{
    const QString trimmed = reason.trimmed();
    if (!OrderApprovalPolicy::canApproveOrder(order, user) || trimmed.isEmpty())
        return std::nullopt;
    OrderCopyWith changes;
    changes.status = OrderStatus::cancelled;
    changes.statusBeforeCancel = OrderStatusStorage::storageValue(order.status);
    changes.cancelledByUserId = ownerId;
    changes.cancelledAt = now;
    changes.cancellationReason = trimmed;
    return order.copyWith(changes);
}

std::optional<Order> OrderDetailWorkflowOps::stageCompleted(const Order &order, const auth::AppUser &user, const QString &ownerId,
                                                            const std::optional<QString> &notes, const cloud::Timestamp &now)
{
    const std::optional<QString> label = OrderProductionStageResolver::nextStageLabel(order);
    if (!label || !OrderProductionStagePolicy::canCompleteNextStage(order, user))
        return std::nullopt;
    const QString trimmed = notes.value_or(QString()).trimmed();
    OrderProductionStageEntry entry;
    entry.stageLabel = *label;
    entry.enteredAt = now;
    entry.enteredByUserId = ownerId;
    entry.enteredByUserName = user.name();
    if (!trimmed.isEmpty())
        entry.completionNotes = trimmed;
    const OrderProductionPipelineRun run = OrderProductionStageResolver::activeRun(order);
    QList<OrderProductionStageEntry> completed = run.completedStages;
    completed.append(entry);
    return OrderProductionStageResolver::withActiveRun(order, run.copyWith(completed));
}

std::optional<Order> OrderDetailWorkflowOps::stageReverted(const Order &order, const auth::AppUser &user)
{
    if (!OrderProductionStagePolicy::canRevertLastStage(order, user))
        return std::nullopt;
    const OrderProductionPipelineRun run = OrderProductionStageResolver::activeRun(order);
    QList<OrderProductionStageEntry> completed = run.completedStages;
    if (completed.isEmpty())
        return std::nullopt;
    completed.removeLast();
    return OrderProductionStageResolver::withActiveRun(order, run.copyWith(completed));
}

QCoro::Task<std::optional<Order>> OrderDetailWorkflowOps::approveOrder(OrderDetailController &controller,
                                                                       std::optional<offers::Offer> offer)
{
    if (controller.isApproving())
        co_return std::nullopt;
    const BusyScope busy(controller, &OrderDetailController::setApproving);
    const std::optional<auth::AppUser> user = controller.environment().currentUser();
    if (!user || !OrderApprovalPolicy::canApproveOrder(controller.order(), *user))
        co_return std::nullopt;
    if (!offer)
        offer = controller.linkedOffer();
    if (!offer)
        offer = co_await controller.resolveSourceOffer();
    if (!offer)
        co_return std::nullopt;

    const core::FirestorePathResolver paths = co_await controller.environment().scope();
    const auto input = std::make_shared<ApprovalInput>();
    input->orderDocument = paths.ordersCollection().doc(controller.order().id);
    input->counterDocument = paths.workOrderCounterDocument();
    input->records = paths.financialRecordsCollection();
    input->source = *offer;
    input->approver = *user;
    input->owner = ownerOf(controller);
    input->now = OrderDetailController::now();
    input->stages = controller.environment().productionStages();

    // Named before it is awaited, its body a plain lambda: GCC 12 destroys a temporary of a
    // co_await expression (the body and its captures) a second time. Another approval that took
    // the next number first makes the back end answer "aborted" and the transaction reads the
    // order and the counter again; another approval of this order ends it as a stale order.
    QCoro::Task<ApprovalOutcome> committed = paths.firestore().runTransaction<ApprovalOutcome>(
        [input](cloud::Transaction &transaction) { return stageApproval(transaction, input); }, kApprovalAttempts);
    const ApprovalOutcome outcome = co_await committed;
    const std::optional<Order> approvedOrder = published(controller, outcome);
    co_return approvedOrder;
}

QCoro::Task<std::optional<Order>> OrderDetailWorkflowOps::rejectOrder(OrderDetailController &controller, QString reason)
{
    const std::optional<auth::AppUser> user = controller.environment().currentUser();
    const QString owner = ownerOf(controller);
    const cloud::Timestamp now = OrderDetailController::now();
    const OrderDetailController::Change change = [owner, now, reason](const Order &order, const auth::AppUser &u) {
        return rejected(order, u, owner, reason, now);
    };
    if (!user || !change(controller.order(), *user))
        co_return std::nullopt;
    // Named before it is awaited and returned: GCC 12 destroys a temporary of a co_await
    // expression (the change copied into the call) a second time, and so a coroutine's
    // parameters when it ends in `co_return co_await`.
    QCoro::Task<Order> changing = controller.changeStoredOrder(change);
    const Order changed = co_await changing;
    co_return changed;
}

QCoro::Task<std::optional<Order>> OrderDetailWorkflowOps::completeProductionStage(OrderDetailController &controller,
                                                                                  std::optional<QString> notes)
{
    if (controller.isProductionBusy())
        co_return std::nullopt;
    const BusyScope busy(controller, &OrderDetailController::setProductionBusy);
    const std::optional<auth::AppUser> user = controller.environment().currentUser();
    const QString owner = ownerOf(controller);
    const cloud::Timestamp now = OrderDetailController::now();
    const Order shown = controller.order();
    if (!user || !stageCompleted(shown, *user, owner, notes, now))
        co_return std::nullopt;
    const OrderDetailController::Change change = [=](const Order &stored, const auth::AppUser &u) -> std::optional<Order> {
        if (!sameProgress(shown, stored))
            return std::nullopt;
        return stageCompleted(stored, u, owner, notes, now);
    };
    // Named before it is awaited and returned: see rejectOrder().
    QCoro::Task<Order> changing = controller.changeStoredOrder(change);
    const Order changed = co_await changing;
    co_return changed;
}

QCoro::Task<std::optional<Order>> OrderDetailWorkflowOps::revertLastProductionStage(OrderDetailController &controller)
{
    if (controller.isProductionBusy())
        co_return std::nullopt;
    const BusyScope busy(controller, &OrderDetailController::setProductionBusy);
    const std::optional<auth::AppUser> user = controller.environment().currentUser();
    const Order shown = controller.order();
    if (!user || !stageReverted(shown, *user))
        co_return std::nullopt;
    const OrderDetailController::Change change = [=](const Order &stored, const auth::AppUser &u) -> std::optional<Order> {
        if (!sameProgress(shown, stored))
            return std::nullopt;
        return stageReverted(stored, u);
    };
    // Named before it is awaited and returned: see rejectOrder().
    QCoro::Task<Order> changing = controller.changeStoredOrder(change);
    const Order changed = co_await changing;
    co_return changed;
}

} // namespace features::orders
