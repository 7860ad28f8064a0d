/*
 * Derives averages, profit and margin from summed revenue, cost and order counts. A figure whose
 * inputs are not above zero comes back as nullopt, which also keeps the divisions away from zero.
 */
#include "features/reporting/domain/reporting_profitability_stats.h"

namespace features::reporting {

bool ReportingProfitabilityStats::hasData() const
{
    return revenueExclVatTry > 0 || totalCostTry > 0 || ordersApproved > 0;
}

bool ReportingProfitabilityStats::hasProfitData() const
{
    return revenueWithCostExclVatTry > 0 && totalCostTry > 0;
}

std::optional<double> ReportingProfitabilityStats::averageRevenueTry() const
{
    if (ordersApproved > 0 && revenueExclVatTry > 0)
        return revenueExclVatTry / double(ordersApproved);
    return std::nullopt;
}

// Divides by the orders with a cost, not by all approved ones: revenue 200 and cost 150 over 2
// such orders give 25.
std::optional<double> ReportingProfitabilityStats::averageProfitTry() const
{
    if (ordersApprovedWithCost > 0 && hasProfitData())
        return (revenueWithCostExclVatTry - totalCostTry) / double(ordersApprovedWithCost);
    return std::nullopt;
}

// Revenue with cost 200 and cost 150 give 25 percent; a cost above the revenue gives a negative
// margin.
std::optional<double> ReportingProfitabilityStats::grossMarginPercent() const
{
    if (hasProfitData())
        return (revenueWithCostExclVatTry - totalCostTry) / revenueWithCostExclVatTry * 100.0;
    return std::nullopt;
}

std::optional<double> ReportingProfitabilityStats::grossProfitTry() const
{
    if (hasProfitData())
        return revenueWithCostExclVatTry - totalCostTry;
    return std::nullopt;
}

} // namespace features::reporting
