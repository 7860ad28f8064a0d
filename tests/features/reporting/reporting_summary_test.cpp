/*
 * Pins down how ReportingSummary is built and what it derives from its figures. One group of tests
 * decodes cloud maps through fromFirestore and covers fallbacks, number conversion, rejected types
 * and the hasData flag. Another sets figures directly, partly through fromFigures, and examines
 * profitability, converted offers and cost shares. The last test joins both directions by writing
 * a summary out with toFirestore and decoding it again. Most cases sit in tables, with a
 * SCOPED_TRACE naming the row that failed.
 */
#include "core/utils/format_exception.h"
#include "features/reporting/domain/reporting_summary.h"

#include <gtest/gtest.h>

#include <optional>

using namespace features::reporting;

namespace {

// Entries are assigned in list order, so a repeated key keeps its last value. The wrong-type test
// relies on this when it lists a field twice.
cloud::MapValue fields(std::initializer_list<std::pair<const char *, cloud::Value>> values)
{
    cloud::MapValue data;
    for (const auto &[key, value] : values)
        data[QString::fromLatin1(key)] = value;
    return data;
}

// Revenue, revenue with cost, total cost (with a cost part above zero when the total is), orders
// approved, orders approved with cost.
ReportingSummary money(double revenue, double withCost, double totalCost, qint64 approved, qint64 approvedWithCost)
{
    ReportingSummary summary;
    summary.revenueExclVatTry = revenue;
    summary.revenueWithCostExclVatTry = withCost;
    summary.costBreakdown.totalCostTry = totalCost;
    // The whole total is booked as material, so the four cost parts add up to it and no case has a
    // total without parts.
    summary.costBreakdown.materialCostTry = totalCost;
    summary.ordersApproved = approved;
    summary.ordersApprovedWithCost = approvedWithCost;
    // Passing through fromFigures matters because the cases also expect flags that depend on the
    // figures, not just the raw numbers set above.
    return ReportingSummary::fromFigures(summary);
}

// What decides is whether the newer field holds a value, not whether that value is above zero: a
// stored 0 beats an older 5, while null gives way to it.
TEST(ReportingSummaryTest, TheOffersCountFallsBackToTheOlderFieldOnlyWhenItIsAbsentOrNull)
{
    const struct {
        const char *what;
        cloud::MapValue data;
        qint64 count;
    } cases[] = {
        {"only the older field", fields({{"offersCreated", 5}}), 5},
        {"a stored zero is a count", fields({{"offersCount", 0}, {"offersCreated", 5}}), 0},
        {"null falls back", fields({{"offersCount", nullptr}, {"offersCreated", 5}}), 5},
        {"both: the count wins", fields({{"offersCount", 2}, {"offersCreated", 5}}), 2},
        {"neither", fields({}), 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ReportingSummary::fromFirestore(c.data).offers.count, c.count);
    }
    // The orders read their own older field, never the offers'.
    const ReportingSummary orders = ReportingSummary::fromFirestore(fields({{"ordersCreated", 4}, {"offersCreated", 9}}));
    EXPECT_EQ(orders.orders.count, 4);
    EXPECT_EQ(orders.offers.count, 9);
}

// Integer fields truncate toward zero instead of rounding or flooring: 3.9 gives 3, 2.999 gives 2
// and -2.7 gives -2, not -3. Real fields accept whole numbers, so 12 reads as 12.0. Keys that are
// not figures, here a timestamp and a string, do not make decoding fail.
TEST(ReportingSummaryTest, IntegerFieldsTakeTheIntegerPartAndRealFieldsTheNumber)
{
    const ReportingSummary summary = ReportingSummary::fromFirestore(fields({
        {"ordersApproved", 3.9},
        {"ordersApprovedWithCost", -2.7},
        {"offersConverted", qint64(7)},
        {"offersTotalVolumeM3", 12},
        {"ordersStainlessVolumeM3", 4.25},
        {"ordersProducedCount", 2.999},
        {"ordersDeliveredVolumeM3", 18.5},
        {"revenueExclVatTry", 1500.75},
        {"shippingCostTry", 80},
        {"updatedAt", cloud::Timestamp::fromMillisecondsSinceEpoch(5)},
        {"someLaterField", QStringLiteral("ignored")},
    }));
    EXPECT_EQ(summary.ordersApproved, 3);
    EXPECT_EQ(summary.ordersApprovedWithCost, -2);
    EXPECT_EQ(summary.offersConverted, 7);
    EXPECT_DOUBLE_EQ(summary.offers.totalVolumeM3, 12.0);
    EXPECT_DOUBLE_EQ(summary.orders.stainlessVolumeM3, 4.25);
    EXPECT_EQ(summary.productionDelivery.producedCount, 2);
    EXPECT_DOUBLE_EQ(summary.productionDelivery.deliveredVolumeM3, 18.5);
    EXPECT_DOUBLE_EQ(summary.revenueExclVatTry, 1500.75);
    EXPECT_DOUBLE_EQ(summary.costBreakdown.shippingCostTry, 80.0);
    EXPECT_TRUE(summary.hasData);
}

// Nothing is coerced: the string "5" is not parsed and true is not taken as 1. One bad field
// throws instead of being read as 0, which would pass for a real figure.
TEST(ReportingSummaryTest, AFieldThatIsNotANumberFailsTheWholeSummary)
{
    for (const cloud::Value &bad : {cloud::Value(QStringLiteral("5")), cloud::Value(true), cloud::Value(cloud::MapValue{}),
                                    cloud::Value(cloud::Timestamp::fromMillisecondsSinceEpoch(1))}) {
        for (const char *key : {"offersCount", "ordersApproved", "revenueExclVatTry", "totalCostTry", "ordersDeliveredCount"}) {
            SCOPED_TRACE(key);
            // When key is "offersCount" the bad value replaces the 1 before it, so that round
            // covers the newer count field itself.
            EXPECT_THROW(ReportingSummary::fromFirestore(fields({{"offersCount", 1}, {key, bad}})), core::FormatException);
        }
    }
    // An older count field of the wrong kind fails too, but only when it is read.
    EXPECT_THROW(ReportingSummary::fromFirestore(fields({{"offersCreated", QStringLiteral("x")}})), core::FormatException);
    // With offersCount present the fallback is not consulted, so the bad older value goes
    // unnoticed.
    EXPECT_NO_THROW(ReportingSummary::fromFirestore(fields({{"offersCount", 1}, {"offersCreated", QStringLiteral("x")}})));
}

// Each row decodes a map with a single field, so the flag can come from that field alone. It needs
// a figure above zero after conversion: 0.9 approved orders truncate to 0 and -3 offers are below
// zero, so neither counts.
TEST(ReportingSummaryTest, HasDataCountsFiguresOfRecordsButNeverCostsAlone)
{
    const struct {
        const char *key;
        cloud::Value value;
        bool hasData;
    } cases[] = {
        {"offersCount", 1, true},
        {"offersTotalVolumeM3", 0.5, true},
        {"offersStainlessCount", 1, true},
        {"ordersGalvanizedCount", 1, true},
        {"offersConverted", 1, true},
        {"revenueExclVatTry", 10, true},
        {"ordersApproved", 1, true},
        {"ordersProducedCount", 1, true},
        {"ordersProducedVolumeM3", 1, true},
        {"ordersDeliveredCount", 1, true},
        {"ordersDeliveredVolumeM3", 1, true},
        // Volumes split by material alone, costs and revenue with cost are not data.
        {"offersStainlessVolumeM3", 3, false},
        {"materialCostTry", 500, false},
        {"totalCostTry", 500, false},
        {"revenueWithCostExclVatTry", 800, false},
        {"ordersApprovedWithCost", 2, false},
        {"ordersApproved", 0.9, false},
        {"offersCount", -3, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(ReportingSummary::fromFirestore(fields({{c.key, c.value}})).hasData, c.hasData);
    }
    // The parts add up to the total, 100 + 50 + 25 + 25 = 200. Such a period has no data by the
    // flag, yet its cost breakdown is still shown, so the two must not be merged into one
    // condition.
    const ReportingSummary costsOnly = ReportingSummary::fromFirestore(fields({{"materialCostTry", 100},
                                                                               {"productionLaborCostTry", 50},
                                                                               {"assemblyLaborCostTry", 25},
                                                                               {"shippingCostTry", 25},
                                                                               {"totalCostTry", 200}}));
    EXPECT_FALSE(costsOnly.hasData);
    EXPECT_TRUE(costsOnly.showCostBreakdown());
    EXPECT_FALSE(ReportingSummary::empty().hasData);
    // A map without fields decodes to the same value as empty(), so callers may use either for a
    // period without a rollup.
    EXPECT_EQ(ReportingSummary::empty(), ReportingSummary::fromFirestore({}));
}

// Expected stats list revenue, revenue with cost, total cost, approved orders and approved orders
// with cost. In the first row average revenue is 100000 / 4 = 25000, gross profit 80000 - 60000 =
// 20000, average profit 20000 / 2 = 10000 and margin 20000 / 80000 = 25%. With revenue but none of
// it costed, the cost is dropped to 0 and the profit figures are nullopt, not 0. Cost without any
// revenue is kept.
TEST(ReportingSummaryTest, DisplayProfitabilityKeepsOrDropsTheCostFigures)
{
    const struct {
        const char *what;
        ReportingSummary summary;
        ReportingProfitabilityStats expected;
        bool hasData;
        std::optional<double> averageRevenue, averageProfit, margin, grossProfit;
    } cases[] = {
        {"revenue with cost", money(100000, 80000, 60000, 4, 2), {100000, 80000, 60000, 4, 2}, true, 25000, 10000, 25, 20000},
        {"no revenue with cost", money(100000, 0, 60000, 4, 0), {100000, 0, 0, 4, 0}, true, 25000, std::nullopt, std::nullopt, std::nullopt},
        {"cost without revenue or orders", money(0, 0, 500, 0, 0), {0, 0, 500, 0, 0}, true, std::nullopt, std::nullopt, std::nullopt,
         std::nullopt},
        {"approved orders without revenue", money(0, 0, 0, 2, 0), {0, 0, 0, 2, 0}, true, std::nullopt, std::nullopt, std::nullopt,
         std::nullopt},
        {"nothing", money(0, 0, 0, 0, 0), {0, 0, 0, 0, 0}, false, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"a loss", money(50000, 50000, 60000, 1, 1), {50000, 50000, 60000, 1, 1}, true, 50000, -10000, -20, -10000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const ReportingProfitabilityStats stats = c.summary.displayProfitability();
        EXPECT_EQ(stats, c.expected);
        EXPECT_EQ(stats.hasData(), c.hasData);
        EXPECT_EQ(c.summary.showProfitabilitySection(), c.hasData);
        EXPECT_EQ(stats.averageRevenueTry(), c.averageRevenue);
        EXPECT_EQ(stats.averageProfitTry(), c.averageProfit);
        EXPECT_EQ(stats.grossMarginPercent(), c.margin);
        EXPECT_EQ(stats.grossProfitTry(), c.grossProfit);
    }
    // Revenue with cost but every cost zero has no profitability data: the cost case 2 applies.
    ReportingSummary noCost = money(100000, 80000, 0, 4, 2);
    EXPECT_FALSE(noCost.hasProfitabilityData());
    EXPECT_EQ(noCost.displayProfitability(), (ReportingProfitabilityStats{100000, 0, 0, 4, 0}));
}

// The shown value stays between 0 and the offer count, and the rest is the count minus that value:
// 7 of 5 shows 5 and 0, -1 of 5 shows 0 and 5. A negative count is not lifted to 0, so -2 offers
// with 1 converted show 0 and -2.
TEST(ReportingSummaryTest, ConvertedOffersAreClampedToTheOffersOfThePeriod)
{
    const struct {
        qint64 count, converted, shownConverted, unconverted;
    } cases[] = {
        {5, 7, 5, 0}, {5, -1, 0, 5}, {5, 3, 3, 2}, {0, 2, 0, 0}, {5, 5, 5, 0}, {-2, 1, 0, -2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " offers, " << c.converted << " converted");
        ReportingSummary summary;
        summary.offers.count = c.count;
        summary.offersConverted = c.converted;
        EXPECT_EQ(summary.convertedOffersForDisplay(), c.shownConverted);
        EXPECT_EQ(summary.unconvertedOffers(), c.unconverted);
    }
}

TEST(ReportingSummaryTest, CostSharesAreOfTheFourPartsNotOfTheTotal)
{
    // The parts sum to 1000 while the stored total is 1200. Material is therefore 600 / 1000 =
    // 60%; measured against the total it would be 50%.
    ReportingCostBreakdown costs{600, 200, 150, 50, 1200};
    EXPECT_EQ(costs.sharePercentOf(costs.materialCostTry), 60.0);
    EXPECT_EQ(costs.sharePercentOf(costs.shippingCostTry), 5.0);
    const ReportingCostBreakdown onlyTotal{0, 0, 0, 0, 1200};
    EXPECT_TRUE(onlyTotal.hasCostData());
    // A total without parts counts as cost data but leaves nothing to divide by, so the share is
    // absent instead of 0 or infinite.
    EXPECT_EQ(onlyTotal.sharePercentOf(1200), std::nullopt);
    EXPECT_FALSE(ReportingCostBreakdown{}.hasCostData());
}

TEST(ReportingSummaryTest, TheBackEndsFieldsReadBackToTheSameSummary)
{
    ReportingSummary summary;
    summary.offers = {4, 30.5, 1, 10.5, 3, 20, };
    summary.orders = {2, 18, 2, 18, 0, 0};
    summary.offersConverted = 2;
    summary.costBreakdown = {600, 200, 150, 50, 1000};
    summary.revenueExclVatTry = 2500.5;
    summary.revenueWithCostExclVatTry = 1500;
    summary.ordersApproved = 3;
    summary.ordersApprovedWithCost = 2;
    summary.productionDelivery = {1, 9, 1, 9};
    // Normalising first puts the derived state on both sides of the comparison, since
    // fromFirestore sets it too. Without this step the equality could fail on a flag although
    // every figure survived.
    summary = ReportingSummary::fromFigures(summary);
    EXPECT_EQ(ReportingSummary::fromFirestore(summary.toFirestore()), summary);
}

} // namespace
