/*
 * Builds the order as it stood before its active revision, without changing the order passed in.
 * The runs of that revision are dropped first, then a run to go back to is picked from the rest,
 * and its stages become the order's current ones. The baseline offer is applied last, priced for
 * the share this order has in it.
 */
#include "features/orders/domain/rules/order_revision_revert_service.h"

#include "features/orders/domain/orders_errors.h"
#include "features/orders/domain/rules/order_revision_apply_service.h"
#include "features/orders/domain/rules/order_source_offer_pricing_snapshot.h"

namespace features::orders {

Order OrderRevisionRevertService::revertApprovedRevision(const offers::Offer &baseline, const Order &order, const OrderRevision &revision,
                                                         const QStringList &baselineGroup)
{
    const qint64 n = revision.revisionNumber;
    // The step back to `n - 1` below only makes sense from the revision in force, so any other
    // stops here before anything is built.
    if (n != order.activeRevisionNumber)
        throw OrderRevisionStateError(n, order.activeRevisionNumber);
    QList<OrderProductionPipelineRun> runs;
    for (const OrderProductionPipelineRun &run : order.productionRuns) {
        if (run.revisionNumber != n)
            runs.append(run);
    }
    // Reverting revision 3 looks for run 2. If only runs 0 and 1 are left, in that order, run 1 is
    // taken, so the active production revision becomes 1 while the active revision becomes 2.
    const OrderProductionPipelineRun restored = resolveRestoredRun(order, runs, n - 1);
    // `restored` was rebuilt in this case, and adding it keeps the active production revision
    // number pointing at a run in the list.
    if (runs.isEmpty())
        runs.append(restored);

    Order reverted = order;
    reverted.activeRevisionNumber = n - 1;
    // Back on revision 0 the order follows its first offer again, which `sourceOfferId` names.
    reverted.activeSourceOfferId = n == 1 ? std::nullopt : std::optional<QString>(baseline.id);
    reverted.activeProductionRevisionNumber = restored.revisionNumber;
    reverted.productionRuns = runs;
    reverted.productionStageSnapshot = restored.stageSnapshot;
    reverted.completedProductionStages = restored.completedStages;
    OrderRevisionApplyService::followOfferOf(reverted, baseline, OrderSourceOfferPricingSnapshot::shareOf(baseline, order, baselineGroup));
    return reverted;
}

OrderProductionPipelineRun OrderRevisionRevertService::resolveRestoredRun(const Order &order, const QList<OrderProductionPipelineRun> &runs,
                                                                          qint64 previousRevisionNumber)
{
    for (const OrderProductionPipelineRun &run : runs) {
        if (run.revisionNumber == previousRevisionNumber)
            return run;
    }
    if (!runs.isEmpty())
        return runs.last();
    // With no run left, the order's present stages and completed stages carry over under the
    // previous number, so finished work is kept.
    OrderProductionPipelineRun rebuilt;
    rebuilt.revisionNumber = previousRevisionNumber;
    rebuilt.stageSnapshot = order.productionStageSnapshot;
    rebuilt.completedStages = order.completedProductionStages;
    return rebuilt;
}

} // namespace features::orders
