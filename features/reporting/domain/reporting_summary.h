#pragma once

#include "cloud/documents/value.h"
#include "features/features_namespace.h"
#include "features/reporting/domain/reporting_cost_breakdown.h"
#include "features/reporting/domain/reporting_material_volume_stats.h"
#include "features/reporting/domain/reporting_production_delivery_stats.h"
#include "features/reporting/domain/reporting_profitability_stats.h"

namespace features::reporting {

// The figures of one reporting period. Amounts are lira excluding VAT. Built either from a rollup
// document the back end keeps (`fromFirestore`) or on the device from the records a user sees
// (ReportingScopedAggregator); both end in `fromFigures`, which fixes `hasData`.
struct ReportingSummary {
    ReportingMaterialVolumeStats offers;
    ReportingMaterialVolumeStats orders;
    qint64 offersConverted = 0;
    ReportingCostBreakdown costBreakdown;
    double revenueExclVatTry = 0.0;
    double revenueWithCostExclVatTry = 0.0;
    qint64 ordersApproved = 0;
    qint64 ordersApprovedWithCost = 0;
    ReportingProductionDeliveryStats productionDelivery;
    // Whether the period shows anything; costs alone (and revenue with cost alone) do not count,
    // since they never come without an approved order.
    bool hasData = false;

    // `figures` with `hasData` decided from its figures (whatever it held before).
    static ReportingSummary fromFigures(ReportingSummary figures);
    static ReportingSummary empty();

    // The fields of a rollup document; absent or null fields read as 0, integer fields take the
    // integer part of the stored number. Anything but a number in a field read throws
    // core::FormatException: no partial summary is made.
    static ReportingSummary fromFirestore(const cloud::MapValue &data);
    // The document fields the back end writes for this summary (the ones `fromFirestore` reads).
    cloud::MapValue toFirestore() const;

    bool showCostBreakdown() const;
    bool hasProfitabilityData() const;
    ReportingProfitabilityStats displayProfitability() const;
    bool showProfitabilitySection() const;
    // Converted offers never exceed the offers of the period nor drop below zero on screen.
    qint64 convertedOffersForDisplay() const;
    qint64 unconvertedOffers() const;

    friend bool operator==(const ReportingSummary &, const ReportingSummary &) = default;
};

} // namespace features::reporting
