#pragma once

#include "features/features_namespace.h"

#include <optional>

namespace features::reporting {

// What the orders approved in a period cost, in lira.
struct ReportingCostBreakdown {
    double materialCostTry = 0.0;
    double productionLaborCostTry = 0.0;
    double assemblyLaborCostTry = 0.0;
    double shippingCostTry = 0.0;
    double totalCostTry = 0.0;

    // Any of the five above zero.
    bool hasCostData() const;
    // `amount` as a percentage of the four parts together (not of `totalCostTry`, which may
    // hold more than they do); none while the parts add up to nothing.
    std::optional<double> sharePercentOf(double amount) const;

    friend bool operator==(const ReportingCostBreakdown &, const ReportingCostBreakdown &) = default;
};

} // namespace features::reporting
