/*
 * Tells whether a period has any costs to show and what share of them an amount makes up.
 */
#include "features/reporting/domain/reporting_cost_breakdown.h"

namespace features::reporting {

bool ReportingCostBreakdown::hasCostData() const
{
    return materialCostTry > 0 || productionLaborCostTry > 0 || assemblyLaborCostTry > 0 || shippingCostTry > 0 || totalCostTry > 0;
}

std::optional<double> ReportingCostBreakdown::sharePercentOf(double amount) const
{
    const double parts = materialCostTry + productionLaborCostTry + assemblyLaborCostTry + shippingCostTry;
    // The negated test also turns away a NaN sum. With parts 50, 30, 20 and 0, an amount of 30
    // gives 30 percent.
    if (!(parts > 0))
        return std::nullopt;
    return amount / parts * 100.0;
}

} // namespace features::reporting
