#pragma once

#include "features/features_namespace.h"

#include <optional>

namespace features::reporting {

// The figures of the profitability section, taken from a summary (ReportingSummary::
// displayProfitability). Profit is only ever measured over the orders that carry a cost: revenue
// of orders without one would count as pure profit otherwise.
struct ReportingProfitabilityStats {
    double revenueExclVatTry = 0.0;
    double revenueWithCostExclVatTry = 0.0;
    double totalCostTry = 0.0;
    qint64 ordersApproved = 0;
    qint64 ordersApprovedWithCost = 0;

    bool hasData() const;
    bool hasProfitData() const;
    std::optional<double> averageRevenueTry() const;
    std::optional<double> averageProfitTry() const;
    std::optional<double> grossMarginPercent() const;
    // Revenue with cost less the cost, only while there is profit data.
    std::optional<double> grossProfitTry() const;

    friend bool operator==(const ReportingProfitabilityStats &, const ReportingProfitabilityStats &) = default;
};

} // namespace features::reporting
