/*
 * Counts, for each of a list of periods, the orders that entered an earlier stage of their
 * pipeline and those that entered its last stage, and sums their volumes. The list overloads all
 * end in the overload taking pointers, which reads an order's run once and tests its entry times
 * against every period. A single order asked about by itself goes through `contribution`, which
 * sorts stage entries by the same positional rule, so the two must be changed together.
 */
#include "features/reporting/domain/reporting_production_delivery_aggregator.h"

#include "features/orders/domain/rules/order_production_stage_resolver.h"
#include "features/reporting/domain/reporting_period_bounds.h"

#include <algorithm>
#include <vector>

namespace features::reporting {

using orders::OrderProductionStageResolver;
using orders::OrderStatus;

namespace {

// With a snapshot of 4 stages, entries 0 to 2 of the completed list can set produced and entry 3
// delivered; both come out true when the period holds entries of both kinds.
std::pair<bool, bool> contribution(const orders::Order &order, const ReportingPeriodBounds &bounds)
{
    // The pipeline's length as OrderProductionStageResolver::pipeline has it, from the one run.
    const orders::OrderProductionPipelineRun run = OrderProductionStageResolver::activeRun(order);
    // Without a snapshot the completed list stands in for the pipeline: 3 completed stages make a
    // length of 3, and entry 2 is then the last stage.
    const qsizetype stages = run.stageSnapshot.isEmpty() ? run.completedStages.size() : run.stageSnapshot.size();
    if (stages == 0)
        return {false, false};
    bool delivered = false;
    bool produced = false;
    for (qsizetype i = 0; i < run.completedStages.size(); ++i) {
        if (!bounds.contains(run.completedStages[i].enteredAt))
            continue;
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
    // One period in gives one result out, so `first()` has an element to return.
    return aggregateEach(orders, {period}).first();
}

QList<ReportingProductionDeliveryStats> ReportingProductionDeliveryAggregator::aggregateEach(const QList<orders::Order> &orders,
                                                                                           const QList<ReportingPeriod> &periods)
{
    // The pointers refer into `orders`, which outlives this call.
    return aggregateEach(refsOf(orders), periods);
}

QList<ReportingProductionDeliveryStats> ReportingProductionDeliveryAggregator::aggregateEach(const RecordRefs<orders::Order> &orders,
                                                                                           const QList<ReportingPeriod> &periods)
{
    std::vector<ReportingPeriodBounds> bounds;
    for (const ReportingPeriod &period : periods)
        bounds.emplace_back(period);
    // Results, bounds and both flag vectors share the index of the period in `periods`.
    QList<ReportingProductionDeliveryStats> stats(periods.size());
    std::vector<char> produced(bounds.size());
    std::vector<char> delivered(bounds.size());
    for (const orders::Order *each : orders) {
        const orders::Order &order = *each;
        if (order.status == OrderStatus::cancelled)
            continue;
        const orders::OrderProductionPipelineRun run = OrderProductionStageResolver::activeRun(order);
        const qsizetype stages = run.stageSnapshot.isEmpty() ? run.completedStages.size() : run.stageSnapshot.size();
        if (stages == 0 || run.completedStages.isEmpty())
            continue;
        // The flags are reused from order to order; left uncleared, one order's periods would be
        // counted again for the next.
        std::fill(produced.begin(), produced.end(), 0);
        std::fill(delivered.begin(), delivered.end(), 0);
        for (qsizetype i = 0; i < run.completedStages.size(); ++i) {
            const std::optional<cloud::Timestamp> &entered = run.completedStages[i].enteredAt;
            if (!entered)
                continue;
            for (size_t p = 0; p < bounds.size(); ++p) {
                // A flag and not a counter: an order that entered three earlier stages within one
                // period still adds 1 to the count and its volume once.
                if (bounds[p].contains(*entered))
                    (i < stages - 1 ? produced : delivered)[p] = 1;
            }
        }
        for (size_t p = 0; p < bounds.size(); ++p) {
            if (produced[p]) {
                ++stats[qsizetype(p)].producedCount;
                stats[qsizetype(p)].producedVolumeM3 += order.volume;
            }
            if (delivered[p]) {
                ++stats[qsizetype(p)].deliveredCount;
                stats[qsizetype(p)].deliveredVolumeM3 += order.volume;
            }
        }
    }
    return stats;
}

// The order's status is not looked at here, unlike in `aggregateEach`.
std::pair<bool, bool> ReportingProductionDeliveryAggregator::contributionForOrder(const orders::Order &order, const ReportingPeriod &period)
{
    return contribution(order, ReportingPeriodBounds(period));
}

} // namespace features::reporting
