/*
 * Turns a firm's orders and financial records into the money figures of one reporting period.
 * Records groups the financial records by order, and compute asks it for each order's first
 * approval, which decides the period, and for the record in force, which gives price and cost. The
 * sums gather in a Figures value that withFigures lays over a summary counted elsewhere. Nothing
 * here reads or writes the store.
 */
#include "features/reporting/backend/report_rollup_revenue.h"

#include "features/reporting/domain/reporting_period_bounds.h"

#include <QDebug>

#include <algorithm>

namespace features::reporting {

using orders::FinancialRecord;
using orders::Order;
using orders::OrderStatus;

ReportRollupRevenue::Records::Records(const QList<FinancialRecord> &records)
    : kept_(records)
{
    // The index holds pointers into kept_, the copy made above, so the caller's list may go away
    // afterwards.
    index(refsOf(std::as_const(kept_)));
}

ReportRollupRevenue::Records::Records(const RecordRefs<FinancialRecord> &records)
{
    index(records);
}

void ReportRollupRevenue::Records::index(const RecordRefs<FinancialRecord> &records)
{
    for (const FinancialRecord *record : records)
        byOrder_[record->orderId].append(record);
    // Ascending revision order is what inForce relies on; among equal revisions the one given last
    // stays last and wins there.
    for (QList<const FinancialRecord *> &list : byOrder_)
        std::stable_sort(list.begin(), list.end(), [](const FinancialRecord *a, const FinancialRecord *b) { return a->revisionNumber < b->revisionNumber; });
}

const FinancialRecord *ReportRollupRevenue::Records::inForce(const Order &order) const
{
    const auto found = byOrder_.constFind(order.id);
    if (found == byOrder_.constEnd())
        return nullptr;
    // With records of revisions 0, 1 and 3 and active revision 2, the loop ends on 1. If each
    // record is newer than the active revision, the result is null, as for an order without
    // records.
    const FinancialRecord *best = nullptr;
    for (const FinancialRecord *record : *found) {
        if (record->revisionNumber <= order.activeRevisionNumber)
            best = record;
    }
    return best;
}

std::optional<cloud::Timestamp> ReportRollupRevenue::Records::firstApproval(const Order &order) const
{
    std::optional<cloud::Timestamp> first = order.approvedAt;
    const auto found = byOrder_.constFind(order.id);
    if (found != byOrder_.constEnd()) {
        for (const FinancialRecord *record : *found) {
            // Later revisions are skipped, so approving a revision cannot move an order into
            // another period.
            if (record->revisionNumber == 0 && (!first || record->approvedAt < *first))
                first = record->approvedAt;
        }
    }
    return first;
}

double ReportRollupRevenue::revenueTry(const FinancialRecord &record, const SettingsRates &rates, bool *usedSettingsRate)
{
    // Cleared before the early returns, so a caller never sees a stale flag.
    if (usedSettingsRate)
        *usedSettingsRate = false;
    const double units = record.priceExclVat * double(record.quantity);
    const QString currency = record.currency.trimmed().toUpper();
    // Any other currency text, an empty one included, counts as lira already.
    if (currency != QLatin1String("USD") && currency != QLatin1String("EUR"))
        return units;
    // A stored rate of zero or less is treated as missing: 3 units at 100 EUR with rate 0 and a
    // settings rate of 40 give 12000 and set the flag.
    if (record.exchangeRate && *record.exchangeRate > 0)
        return units * *record.exchangeRate;
    if (usedSettingsRate)
        *usedSettingsRate = true;
    return units * (currency == QLatin1String("USD") ? rates.usdRate : rates.eurRate);
}

ReportRollupRevenue::Figures ReportRollupRevenue::compute(const QList<Order> &orders, const Records &records, const ReportingPeriod &period,
                                                          const SettingsRates &rates)
{
    return compute(refsOf(orders), records, period, rates);
}

ReportRollupRevenue::Figures ReportRollupRevenue::compute(const RecordRefs<Order> &orders, const Records &records, const ReportingPeriod &period,
                                                          const SettingsRates &rates)
{
    const ReportingPeriodBounds bounds(period);
    Figures figures;
    for (const Order *each : orders) {
        const Order &order = *each;
        if (order.status == OrderStatus::cancelled || !bounds.contains(records.firstApproval(order)))
            continue;
        // Counted before the record is looked up, so an order without one still counts as approved
        // but adds no revenue.
        ++figures.ordersApproved;
        const FinancialRecord *record = records.inForce(order);
        if (!record)
            continue;
        bool usedSettingsRate = false;
        const double revenue = revenueTry(*record, rates, &usedSettingsRate);
        figures.revenueExclVatTry += revenue;
        if (usedSettingsRate)
            ++figures.ordersAtSettingsRate;
        if (!record->costSnapshot)
            continue;
        ++figures.ordersApprovedWithCost;
        // Kept apart so that costs compare with the revenue of the same orders: of orders worth
        // 1000 and 500 with a snapshot only on the first, total revenue is 1500 and this is 1000.
        figures.revenueWithCostExclVatTry += revenue;
        figures.costBreakdown.materialCostTry += record->costSnapshot->materialCostTry;
        figures.costBreakdown.productionLaborCostTry += record->costSnapshot->productionLaborCostTry;
        figures.costBreakdown.assemblyLaborCostTry += record->costSnapshot->assemblyLaborCostTry;
        figures.costBreakdown.shippingCostTry += record->costSnapshot->shippingCostTry;
        figures.costBreakdown.totalCostTry += record->costSnapshot->totalCostTry;
    }
    return figures;
}

ReportingSummary ReportRollupRevenue::withFigures(ReportingSummary summary, const Figures &figures)
{
    summary.costBreakdown = figures.costBreakdown;
    summary.revenueExclVatTry = figures.revenueExclVatTry;
    summary.revenueWithCostExclVatTry = figures.revenueWithCostExclVatTry;
    summary.ordersApproved = figures.ordersApproved;
    summary.ordersApprovedWithCost = figures.ordersApprovedWithCost;
    // Comes last because it works from the figures set above.
    return ReportingSummary::fromFigures(summary);
}

} // namespace features::reporting
