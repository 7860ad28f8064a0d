/*
 * Derives an order's stage progress from one production run, which activeRun picks and the other
 * readers go through. Progress is a count: completed entries are taken to fill the pipeline from
 * its start, so the count is also the index of the next stage. withActiveRun is the writing side;
 * it returns a changed copy and keeps the top-level lists equal to the run in force.
 */
#include "features/orders/domain/rules/order_production_stage_resolver.h"
#include "features/features_namespace.h"

namespace features::orders {

namespace {

// The order's runs, or its top-level lists as its one run when it never had runs.
QList<OrderProductionPipelineRun> runsOf(const Order &order)
{
    if (!order.productionRuns.isEmpty())
        return order.productionRuns;
    // With both lists empty there is nothing to preserve, so no empty run is created; activeRun,
    // in contrast, still returns an empty one.
    if (order.productionStageSnapshot.isEmpty() && order.completedProductionStages.isEmpty())
        return {};
    return {OrderProductionPipelineRun{order.activeProductionRevisionNumber, order.productionStageSnapshot,
                                       order.completedProductionStages, std::nullopt}};
}

} // namespace

OrderProductionPipelineRun OrderProductionStageResolver::activeRun(const Order &order)
{
    // Handling the empty list here also guarantees that last() below has an element to return.
    if (order.productionRuns.isEmpty())
        return OrderProductionPipelineRun{order.activeProductionRevisionNumber, order.productionStageSnapshot,
                                          order.completedProductionStages, std::nullopt};
    for (const OrderProductionPipelineRun &run : order.productionRuns) {
        if (run.revisionNumber == order.activeProductionRevisionNumber)
            return run;
    }
    return order.productionRuns.last();
}

QStringList OrderProductionStageResolver::pipeline(const Order &order)
{
    const OrderProductionPipelineRun run = activeRun(order);
    if (!run.stageSnapshot.isEmpty())
        return run.stageSnapshot;
    // Without a snapshot the pipeline is exactly what was completed, so an order with at least one
    // entry counts as finished and has no next stage.
    QStringList labels;
    for (const OrderProductionStageEntry &entry : run.completedStages)
        labels << entry.stageLabel;
    return labels;
}

qsizetype OrderProductionStageResolver::completedCount(const Order &order)
{
    return activeRun(order).completedStages.size();
}

bool OrderProductionStageResolver::isFullyCompleted(const Order &order)
{
    const qsizetype stages = pipeline(order).size();
    // An order without stages is never finished, and more entries than stages still count as
    // finished.
    return stages > 0 && completedCount(order) >= stages;
}

bool OrderProductionStageResolver::hasRemainingStages(const Order &order)
{
    return completedCount(order) < pipeline(order).size();
}

std::optional<QString> OrderProductionStageResolver::nextStageLabel(const Order &order)
{
    const QStringList stages = pipeline(order);
    const qsizetype done = completedCount(order);
    if (done < 0 || done >= stages.size())
        return std::nullopt;
    // With three stages and one done, index 1 is the second stage, the next to do.
    return stages.at(done);
}

bool OrderProductionStageResolver::isNextStageLast(const Order &order)
{
    // Three stages with two done give 3 == 2 + 1, so the next is the last; with one done it is
    // not.
    return hasRemainingStages(order) && pipeline(order).size() == completedCount(order) + 1;
}

std::optional<OrderProductionStageEntry> OrderProductionStageResolver::lastCompletedEntry(const Order &order)
{
    const OrderProductionPipelineRun run = activeRun(order);
    if (run.completedStages.isEmpty())
        return std::nullopt;
    return run.completedStages.last();
}

QString OrderProductionStageResolver::labelAt(qsizetype index, const Order &order)
{
    const OrderProductionPipelineRun run = activeRun(order);
    // The label recorded at completion wins over the pipeline's label at the same place.
    if (index >= 0 && index < run.completedStages.size())
        return run.completedStages.at(index).stageLabel;
    const QStringList stages = pipeline(order);
    if (index >= 0 && index < stages.size())
        return stages.at(index);
    return QString();
}

bool OrderProductionStageResolver::matchesInProductionFilter(const Order &order)
{
    // No completed stage is required here, so an approved order still waiting for its first stage
    // matches, unlike in isInProduction.
    return order.status == OrderStatus::approved && !pipeline(order).isEmpty() && !isFullyCompleted(order);
}

bool OrderProductionStageResolver::isInProduction(const Order &order)
{
    const qsizetype done = completedCount(order);
    return order.status == OrderStatus::approved && !pipeline(order).isEmpty() && done >= 1 && !isFullyCompleted(order);
}

Order OrderProductionStageResolver::withActiveRun(const Order &order, const OrderProductionPipelineRun &run)
{
    // Starting from runsOf turns top-level progress into a run of its own; otherwise it would be
    // missing from the list once another run is added.
    QList<OrderProductionPipelineRun> runs = runsOf(order);
    bool replaced = false;
    for (OrderProductionPipelineRun &existing : runs) {
        if (existing.revisionNumber == run.revisionNumber) {
            existing = run;
            replaced = true;
            break;
        }
    }
    if (!replaced)
        runs.append(run);
    // The runs are stored first because the check below must see the new list. With active number
    // 3 and runs 1 and 2, writing run 2 refreshes the top-level lists, as the last run is in
    // force, while writing run 1 leaves them alone.
    OrderCopyWith changes;
    changes.productionRuns = runs;
    Order updated = order.copyWith(changes);
    // "In force" as every reader sees it, which includes falling back to the last run when no
    // run carries the active revision number.
    if (activeRun(updated).revisionNumber == run.revisionNumber) {
        // Starting from empty changes limits the second copy to the two top-level lists.
        changes = OrderCopyWith{};
        changes.productionStageSnapshot = run.stageSnapshot;
        changes.completedProductionStages = run.completedStages;
        updated = updated.copyWith(changes);
    }
    return updated;
}

} // namespace features::orders
