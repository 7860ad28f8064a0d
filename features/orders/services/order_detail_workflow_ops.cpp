#include "features/orders/services/order_detail_workflow_ops.h"
#include "features/features_namespace.h"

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

    const QString owner = ownerOf(controller);
    const cloud::Timestamp now = OrderDetailController::now();
    const QStringList stages = controller.environment().productionStages();
    const core::FirestorePathResolver paths = co_await controller.environment().scope();
    const cloud::DocumentReference orderDocument = paths.ordersCollection().doc(controller.order().id);
    const cloud::DocumentReference counterDocument = paths.workOrderCounterDocument();
    const cloud::CollectionReference records = paths.financialRecordsCollection();
    const offers::Offer source = *offer;
    const auth::AppUser approver = *user;

    // The number, the record and the order commit together or not at all: no number is taken
    // for an approval that does not stand, and no order is approved without its record.
    const ApprovalOutcome outcome = co_await paths.firestore().runTransaction<ApprovalOutcome>(
        [=](cloud::Transaction &transaction) -> QCoro::Task<ApprovalOutcome> {
            const cloud::DocumentSnapshot snapshot = co_await transaction.get(orderDocument);
            if (!snapshot.exists())
                co_return ApprovalOutcome{};
            const Order stored = OrderJson::fromDocument(snapshot);
            if (!OrderApprovalPolicy::canApproveOrder(stored, approver))
                co_return ApprovalOutcome{stored, std::nullopt};
            qint64 number = 0;
            const bool allocate = !stored.workOrderNumber.has_value();
            if (allocate) {
                const cloud::DocumentSnapshot counter = co_await transaction.get(counterDocument);
                number = lastWorkOrderNumber(counter.exists() ? std::optional<cloud::MapValue>(counter.data()) : std::nullopt) + 1;
            } else {
                number = *stored.workOrderNumber;
            }
            const std::optional<Order> approvedOrder = approved(stored, approver, owner, number, now, stages);
            if (!approvedOrder)
                co_return ApprovalOutcome{stored, std::nullopt};
            OrderCopyWith numbering;
            numbering.workOrderNumber = number;
            const FinancialRecord record = FinancialRecordBuilder::fromOfferAndOrder(source, stored.copyWith(numbering), now, owner);
            if (allocate)
                transaction.set(counterDocument, cloud::MapValue{{QString::fromLatin1(kCounterCurrentKey), cloud::Value(number)}},
                                cloud::SetOptions::merge());
            transaction.set(records.doc(record.id), record.toFirestore());
            transaction.update(orderDocument, OrderDetailController::fieldUpdates(stored, *approvedOrder));
            co_return ApprovalOutcome{stored, approvedOrder};
        },
        kApprovalAttempts);
    if (!outcome.approved) {
        if (outcome.stored)
            controller.publish(*outcome.stored);
        throw OrderStaleStateError(outcome.stored);
    }
    controller.publish(*outcome.approved);
    co_return outcome.approved;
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
    co_return co_await controller.changeStoredOrder(change);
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
    co_return co_await controller.changeStoredOrder([=](const Order &stored, const auth::AppUser &u) -> std::optional<Order> {
        if (!sameProgress(shown, stored))
            return std::nullopt;
        return stageCompleted(stored, u, owner, notes, now);
    });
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
    co_return co_await controller.changeStoredOrder([=](const Order &stored, const auth::AppUser &u) -> std::optional<Order> {
        if (!sameProgress(shown, stored))
            return std::nullopt;
        return stageReverted(stored, u);
    });
}

} // namespace features::orders
