/*
 * Holds the rules of a period's summary: how it is read from and written to a flat document, when
 * it counts as having data, and what the profitability and conversion displays receive. Reading
 * fills the figures and ends in `fromFigures`, since `hasData` is derived and never written. The
 * display methods compute their answers from the stored figures on each call and change nothing.
 */
#include "features/reporting/domain/reporting_summary.h"

#include "features/reporting/domain/reporting_firestore_fields.h"

#include <algorithm>

namespace features::reporting {

using Fields = ReportingFirestoreFields;

namespace {

// Reading and writing share these prefixes, so the material figures are found again under the keys
// they were written with.
const QString kOffersPrefix = QStringLiteral("offers");
const QString kOrdersPrefix = QStringLiteral("orders");

} // namespace

// Call it after the last figure is filled in; a later change to a figure does not update
// `hasData`.
ReportingSummary ReportingSummary::fromFigures(ReportingSummary figures)
{
    figures.hasData = figures.offers.hasData() || figures.orders.hasData() || figures.offersConverted > 0 || figures.revenueExclVatTry > 0
        || figures.ordersApproved > 0 || figures.productionDelivery.hasData();
    return figures;
}

ReportingSummary ReportingSummary::empty()
{
    return ReportingSummary{};
}

ReportingSummary ReportingSummary::fromFirestore(const cloud::MapValue &data)
{
    ReportingSummary summary;
    summary.offers = ReportingMaterialVolumeStats::fromFirestorePrefix(data, kOffersPrefix);
    summary.orders = ReportingMaterialVolumeStats::fromFirestorePrefix(data, kOrdersPrefix);
    summary.offersConverted = Fields::integer(data, QStringLiteral("offersConverted"));
    summary.revenueExclVatTry = Fields::real(data, QStringLiteral("revenueExclVatTry"));
    summary.revenueWithCostExclVatTry = Fields::real(data, QStringLiteral("revenueWithCostExclVatTry"));
    summary.ordersApproved = Fields::integer(data, QStringLiteral("ordersApproved"));
    summary.ordersApprovedWithCost = Fields::integer(data, QStringLiteral("ordersApprovedWithCost"));
    summary.costBreakdown.materialCostTry = Fields::real(data, QStringLiteral("materialCostTry"));
    summary.costBreakdown.productionLaborCostTry = Fields::real(data, QStringLiteral("productionLaborCostTry"));
    summary.costBreakdown.assemblyLaborCostTry = Fields::real(data, QStringLiteral("assemblyLaborCostTry"));
    summary.costBreakdown.shippingCostTry = Fields::real(data, QStringLiteral("shippingCostTry"));
    summary.costBreakdown.totalCostTry = Fields::real(data, QStringLiteral("totalCostTry"));
    summary.productionDelivery = ReportingProductionDeliveryStats::fromFirestore(data);
    // Equality compares `hasData` as well, so a summary read back must have it decided in the same
    // way as a counted one.
    return fromFigures(summary);
}

cloud::MapValue ReportingSummary::toFirestore() const
{
    cloud::MapValue data;
    offers.writeFirestorePrefix(data, kOffersPrefix);
    orders.writeFirestorePrefix(data, kOrdersPrefix);
    data[QStringLiteral("offersConverted")] = cloud::Value(offersConverted);
    data[QStringLiteral("revenueExclVatTry")] = cloud::Value(revenueExclVatTry);
    data[QStringLiteral("revenueWithCostExclVatTry")] = cloud::Value(revenueWithCostExclVatTry);
    data[QStringLiteral("ordersApproved")] = cloud::Value(ordersApproved);
    data[QStringLiteral("ordersApprovedWithCost")] = cloud::Value(ordersApprovedWithCost);
    data[QStringLiteral("materialCostTry")] = cloud::Value(costBreakdown.materialCostTry);
    data[QStringLiteral("productionLaborCostTry")] = cloud::Value(costBreakdown.productionLaborCostTry);
    data[QStringLiteral("assemblyLaborCostTry")] = cloud::Value(costBreakdown.assemblyLaborCostTry);
    data[QStringLiteral("shippingCostTry")] = cloud::Value(costBreakdown.shippingCostTry);
    data[QStringLiteral("totalCostTry")] = cloud::Value(costBreakdown.totalCostTry);
    // Writes into the same flat map, so its keys must stay distinct from those set above.
    productionDelivery.writeFirestore(data);
    return data;
}

bool ReportingSummary::showCostBreakdown() const
{
    return costBreakdown.hasCostData();
}

bool ReportingSummary::hasProfitabilityData() const
{
    return costBreakdown.hasCostData() && revenueWithCostExclVatTry > 0;
}

// Picks what the section may show. With revenue 100, 4 approved orders and no cost, the second
// case passes zeros for the cost figures: the average revenue is 25, while profit and margin stay
// nullopt.
ReportingProfitabilityStats ReportingSummary::displayProfitability() const
{
    if (hasProfitabilityData())
        return {revenueExclVatTry, revenueWithCostExclVatTry, costBreakdown.totalCostTry, ordersApproved, ordersApprovedWithCost};
    // Revenue without any cost measured: no profit can be shown, only the revenue.
    if (revenueExclVatTry > 0 || ordersApproved > 0)
        return {revenueExclVatTry, 0.0, 0.0, ordersApproved, 0};
    // Neither revenue nor approved orders remain here; the total cost is passed on, so a cost
    // above zero is enough to make `showProfitabilitySection` true.
    return {revenueExclVatTry, 0.0, costBreakdown.totalCostTry, ordersApproved, 0};
}

bool ReportingSummary::showProfitabilitySection() const
{
    return displayProfitability().hasData();
}

qint64 ReportingSummary::convertedOffersForDisplay() const
{
    // A negative offers count (never written by the back end) shows no conversions either.
    return std::clamp<qint64>(offersConverted, 0, std::max<qint64>(offers.count, 0));
}

// Subtracts the clamped number, so 5 offers with 7 conversions leave 0 and not -2.
qint64 ReportingSummary::unconvertedOffers() const
{
    return offers.count - convertedOffersForDisplay();
}

} // namespace features::reporting
