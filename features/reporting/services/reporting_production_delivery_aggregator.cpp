/*
 * Counts the orders produced and delivered in a period, with their volume, from the moments their
 * completed stages were entered. One helper judges a single order; the total over a list and the
 * answer for one order both go through it, so they share the same rule.
 */
#include "features/reporting/services/reporting_production_delivery_aggregator.h"

#include "features/orders/utils/order_production_stage_resolver.h"
#include "features/reporting/services/reporting_period_bounds.h"

namespace features::reporting {

using orders::OrderProductionStageResolver;
using orders::OrderStatus;

namespace {

std::pair<bool, bool> contribution(const orders::Order &order, const ReportingPeriodBounds &bounds)
{
    // The pipeline's length as OrderProductionStageResolver::pipeline has it, from the one run.
    const orders::OrderProductionPipelineRun run = OrderProductionStageResolver::activeRun(order);
    // Without a snapshot the completed stages stand for the whole pipeline, so the last of them
    // counts as the delivery.
    const qsizetype stages = run.stageSnapshot.isEmpty() ? run.completedStages.size() : run.stageSnapshot.size();
    if (stages == 0)
        return {false, false};
    bool delivered = false;
    bool produced = false;
    for (qsizetype i = 0; i < run.completedStages.size(); ++i) {
        if (!bounds.contains(run.completedStages[i].enteredAt))
            continue;
        // The pipeline's last stage is the delivery, every earlier one production: of five stages,
        // indexes 0 to 3 produce and 4 delivers. Flags rather than counters keep an order with
        // several stages in the period from counting twice.
        if (i < stages - 1)
            produced = true;
        else
            delivered = true;
    }
    return {delivered, produced};
}

} // namespace

ReportingProductionDeliveryStats ReportingProductionDeliveryAggregator::aggregate(const QList<orders::Order> &orders, const ReportingPeriod &period)
{
    const ReportingPeriodBounds bounds(period);
    ReportingProductionDeliveryStats stats;
    for (const orders::Order &order : orders) {
        if (order.status == OrderStatus::cancelled)
            continue;
        const auto [delivered, produced] = contribution(order, bounds);
        if (produced) {
            ++stats.producedCount;
            stats.producedVolumeM3 += order.volume;
        }
        if (delivered) {
            ++stats.deliveredCount;
            stats.deliveredVolumeM3 += order.volume;
        }
    }
    return stats;
}

// Looks at the stages alone; leaving out cancelled orders is done in aggregate, before the helper
// is called.
std::pair<bool, bool> ReportingProductionDeliveryAggregator::contributionForOrder(const orders::Order &order, const ReportingPeriod &period)
{
    return contribution(order, ReportingPeriodBounds(period));
}

} // namespace features::reporting
