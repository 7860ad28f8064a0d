/*
 * Works out what an order becomes when it is approved, rejected, or has a production stage
 * completed or taken back. Each transition asks its policy first and then returns a changed copy,
 * with an empty result meaning refusal. Nothing is stored here: the caller has to save the copy.
 * The time, the acting user's id and the work-order number are passed in too, so no clock or
 * counter is read during a transition.
 */
#include "features/orders/domain/rules/order_workflow_changes.h"
#include "features/features_namespace.h"

#include "features/orders/domain/order_json.h"
#include "features/orders/domain/rules/order_approval_policy.h"
#include "features/orders/domain/rules/order_production_stage_policy.h"
#include "features/orders/domain/rules/order_production_stage_resolver.h"

namespace features::orders {

qint64 OrderWorkflowChanges::lastWorkOrderNumber(const std::optional<cloud::MapValue> &counter)
{
    // A missing counter, a missing key and a value that is not a number all read as 2999, so
    // adding one gives 3000.
    if (!counter)
        return kWorkOrderNumberBeforeFirst;
    const auto current = counter->find(QString::fromLatin1(kCounterCurrentKey));
    if (current == counter->end() || !current->second.isNumber())
        return kWorkOrderNumberBeforeFirst;
    return current->second.toInteger();
}

std::optional<Order> OrderWorkflowChanges::approved(const Order &order, const auth::AppUser &user, const QString &ownerId,
                                                      qint64 workOrderNumber, const cloud::Timestamp &now, const QStringList &stages)
{
    if (!OrderApprovalPolicy::canApproveOrder(order, user))
        return std::nullopt;
    // A number once given stays the order's.
    if (order.workOrderNumber && *order.workOrderNumber != workOrderNumber)
        return std::nullopt;
    OrderCopyWith changes;
    // For an order that already holds 3005 this writes 3005 again; a call with 3006 was refused
    // above.
    changes.workOrderNumber = workOrderNumber;
    changes.status = OrderStatus::approved;
    changes.approvedByUserId = ownerId;
    changes.approvedAt = now;
    changes.productionStageSnapshot = stages;
    return order.copyWith(changes);
}

std::optional<Order> OrderWorkflowChanges::rejected(const Order &order, const auth::AppUser &user, const QString &ownerId,
                                                      const QString &reason, const cloud::Timestamp &now)
{
    const QString trimmed = reason.trimmed();
    // Rejecting takes the same right as approving, and a reason made only of blanks counts as no
    // reason.
    if (!OrderApprovalPolicy::canApproveOrder(order, user) || trimmed.isEmpty())
        return std::nullopt;
    OrderCopyWith changes;
    changes.status = OrderStatus::cancelled;
    // Read from the order as given, so it keeps the status from before the cancellation, not the
    // one set just above.
    changes.statusBeforeCancel = OrderStatusStorage::storageValue(order.status);
    changes.cancelledByUserId = ownerId;
    changes.cancelledAt = now;
    changes.cancellationReason = trimmed;
    return order.copyWith(changes);
}

std::optional<Order> OrderWorkflowChanges::stageCompleted(const Order &order, const auth::AppUser &user, const QString &ownerId,
                                                            const std::optional<QString> &notes, const cloud::Timestamp &now)
{
    const std::optional<QString> label = OrderProductionStageResolver::nextStageLabel(order);
    // The label is tested first because it is dereferenced below; without a next stage there is
    // nothing to complete.
    if (!label || !OrderProductionStagePolicy::canCompleteNextStage(order, user))
        return std::nullopt;
    // Absent and blank notes end up the same: completionNotes stays unset instead of holding an
    // empty string.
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
    // The new entry must go last, since stageReverted takes back whatever stands at the end of
    // this list.
    completed.append(entry);
    return OrderProductionStageResolver::withActiveRun(order, run.copyWith(completed));
}

std::optional<Order> OrderWorkflowChanges::stageReverted(const Order &order, const auth::AppUser &user)
{
    if (!OrderProductionStagePolicy::canRevertLastStage(order, user))
        return std::nullopt;
    const OrderProductionPipelineRun run = OrderProductionStageResolver::activeRun(order);
    QList<OrderProductionStageEntry> completed = run.completedStages;
    // Checked in addition to the policy, because removeLast needs a list that is not empty.
    if (completed.isEmpty())
        return std::nullopt;
    // With stages A and B completed only A remains; B's time, user and notes go with its entry.
    completed.removeLast();
    return OrderProductionStageResolver::withActiveRun(order, run.copyWith(completed));
}

} // namespace features::orders
