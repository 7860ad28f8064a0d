/*
 * Builds the reporting cards, charts and legends one at a time, without the page, and compares
 * their texts, colours, bars and sizes with figures worked out by hand. Summaries come from
 * summaryOf, so each card gets values that went through the real decoding. Amounts are formatted
 * by display settings that hold the language, the currency and two exchange rates. The fixture
 * switches labels to English and back to Turkish, since the language is shared by the whole
 * process.
 */
#include "common/widgets/exchange_rate_badge.h"
#include "features/reporting/widgets/reporting_chart_legend.h"
#include "features/reporting/widgets/reporting_clamped_text.h"
#include "features/reporting/widgets/reporting_conversion_card.h"
#include "features/reporting/widgets/reporting_cost_breakdown_card.h"
#include "features/reporting/widgets/reporting_cost_donut_chart.h"
#include "features/reporting/widgets/reporting_exploded_pie_chart.h"
#include "features/reporting/widgets/reporting_line_chart.h"
#include "features/reporting/widgets/reporting_material_volume_section.h"
#include "features/reporting/widgets/reporting_metric_row.h"
#include "features/reporting/widgets/reporting_profitability_chart.h"
#include "features/reporting/widgets/reporting_profitability_section.h"
#include "features/reporting/widgets/reporting_profitability_trend_chart.h"
#include "features/reporting/widgets/reporting_stat_card.h"
#include "features/reporting/widgets/reporting_stats_row.h"
#include "features/reporting/widgets/reporting_trend_chart_card.h"
#include "features/reporting/widgets/reporting_volume_chart_card.h"
#include "tests/features/reporting/ui/reporting_page_fixture.h"
#include "ui/theme/app_reporting_colors.h"

using namespace reportingtest;

namespace {

const QString en = QStringLiteral("en");

class EnglishCards : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The theme follows the settings' language once it exists; that comes first here.
        (void)VyrelThemeScope::instance();
        LabelTranslation::setCurrentLanguage(en);
    }
    // Restores the shared language so that tests run later in the same process do not inherit
    // English, or the German one test switches to.
    void TearDown() override { LabelTranslation::setCurrentLanguage(QStringLiteral("tr")); }
};

QStringList valuesOf(const QList<ReportingStatCard *> &cards)
{
    QStringList values;
    for (const ReportingStatCard *card : cards)
        values << card->valueText();
    return values;
}

// Searches all descendants and joins the entries of each legend found, so a card with one legend
// per row yields one flat list.
QStringList legendLabels(const QWidget *card)
{
    QStringList labels;
    for (const ReportingChartLegend *legend : card->findChildren<ReportingChartLegend *>())
        for (const ReportingLegendEntry &entry : legend->entries())
            labels << entry.label;
    return labels;
}

// The third value is the dollar rate and the fourth the euro rate, both in lira per unit: at 40,
// an amount of 100 000 TL shows as 2,500 USD. Lira amounts are shown unconverted.
ReportingDisplaySettings tl() { return {en, PriceCurrency::tl, 40, 50}; }

} // namespace

using ReportingCardsTest = EnglishCards;

// The nine cards are three groups, all items, stainless and galvanized, each with count, volume
// and average. The average is volume by count, 10 / 4 = 2.5, and a group with a count of 0 shows a
// dash instead of dividing by zero. Index 3 is thus the first stainless card and index 8 the
// galvanized average.
TEST_F(ReportingCardsTest, MaterialSectionsShowAveragesOrADashWithoutItems)
{
    const ReportingSummary s = summaryOf({{"offersCount", 4}, {"offersTotalVolumeM3", 10}, {"offersStainlessCount", 4},
                                          {"offersStainlessVolumeM3", 10}});
    ReportingMaterialVolumeSection offers(QStringLiteral("reporting_offers_section"), s.offers,
                                          ReportingMaterialVolumeSection::offerKeys(), en);
    EXPECT_EQ(valuesOf(offers.statCards()),
              QStringList({"4", "10.0 m³", "2.5 m³", "4", "10.0 m³", "2.5 m³", "0", "0.0 m³", "—"}));
    EXPECT_EQ(offers.statCards().at(3)->labelKey(), QStringLiteral("reporting_stainless_count"));
    ReportingMaterialVolumeSection orders(QStringLiteral("reporting_orders_section"), s.orders,
                                          ReportingMaterialVolumeSection::orderKeys(), en);
    EXPECT_EQ(valuesOf(orders.statCards()), QStringList({"0", "0.0 m³", "—", "0", "0.0 m³", "—", "0", "0.0 m³", "—"}));
    EXPECT_EQ(orders.statCards().at(8)->labelKey(), QStringLiteral("reporting_orders_galvanized_average_volume"));
}

// The column count follows the number of cards up to three; further cards need more rows.
TEST_F(ReportingCardsTest, StatRowsUseOneTwoOrThreeColumns)
{
    EXPECT_EQ(ReportingStatsRow::columnsFor(1), 1);
    EXPECT_EQ(ReportingStatsRow::columnsFor(2), 2);
    EXPECT_EQ(ReportingStatsRow::columnsFor(3), 3);
    EXPECT_EQ(ReportingStatsRow::columnsFor(7), 3);
}

TEST_F(ReportingCardsTest, ConversionShowsThePieOrTheIcon)
{
    // Without offers there is no whole to divide, so an icon stands in for the pie and the rate is
    // a dash.
    const ReportingConversionCard none(summaryOf({{"ordersCount", 1}}), en);
    EXPECT_EQ(none.pie(), nullptr);
    EXPECT_NE(none.findChild<QWidget *>(QStringLiteral("reportingConversionIcon")), nullptr);
    EXPECT_EQ(none.summaryText(), QStringLiteral("0 / 0 (—)"));

    // More conversions than offers: the pie is clamped, the rate is not.
    const ReportingConversionCard over(summaryOf({{"offersCount", 5}, {"offersConverted", 7}}), en);
    ASSERT_NE(over.pie(), nullptr);
    EXPECT_EQ(over.pie()->slices().at(0).value, 5);
    EXPECT_EQ(over.pie()->slices().at(1).value, 0);
    EXPECT_EQ(over.summaryText(), QStringLiteral("7 / 5 (140.0%)"));
    EXPECT_EQ(legendLabels(&over), QStringList({"Converted", "Not Converted"}));
}

TEST_F(ReportingCardsTest, TrendChartPlotsOffersAndOrdersOldestFirst)
{
    QList<ReportingTrendPoint> trend;
    ReportingPeriod p = ReportingPeriodResolver::resolve(QDateTime(QDate(2025, 3, 10), QTime(12, 0), Qt::UTC),
                                                         ReportingPeriodType::month);
    // The loop walks back from March while prepend keeps the oldest point first. March (i = 0)
    // gets 10 offers and 0 orders, October of the year before (i = 5) gets 5 and 5, so offers rise
    // and orders fall from left to right. A reversed list would show in both series.
    for (int i = 0; i < 6; ++i) {
        trend.prepend({p, summaryOf({{"offersCount", double(10 - i)}, {"ordersCount", double(i)}})});
        p = ReportingPeriodResolver::previous(p);
    }
    const ReportingTrendChartCard card(trend);
    EXPECT_EQ(card.chart()->axisLabels(), QStringList({"Oct", "Nov", "Dec", "Jan", "Feb", "Mar"}));
    ASSERT_EQ(card.chart()->series().size(), 2);
    EXPECT_EQ(card.chart()->series().at(0).values, QList<double>({5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(card.chart()->series().at(1).values, QList<double>({5, 4, 3, 2, 1, 0}));
    EXPECT_TRUE(card.chart()->series().at(0).filled);
    EXPECT_EQ(card.chart()->series().at(0).color, AppReportingColors::trendOffers());
    EXPECT_EQ(card.chart()->height(), 220);
}

TEST_F(ReportingCardsTest, VolumeBarsShowOnlyTheMaterialsPresent)
{
    // Set before the cards are built, because their labels are read straight after construction.
    // The decimal comma and the space before the percent sign also come from this language.
    LabelTranslation::setCurrentLanguage(QStringLiteral("de"));
    // The negative stainless volume is left out of the legend and of the sum behind the shares;
    // otherwise 12.5 galvanized would not come to 100%.
    const ReportingVolumeChartCard galvanizedOnly(summaryOf({{"offersCount", 2}, {"offersGalvanizedVolumeM3", 12.5},
                                                             {"offersStainlessVolumeM3", -3}}),
                                                  QStringLiteral("de"));
    EXPECT_EQ(galvanizedOnly.rowLabels(), QStringList({"Angebote"}));
    EXPECT_EQ(legendLabels(&galvanizedOnly), QStringList({"Verzinkt (100,0 %)"}));

    // Shares are worked out per row, not over the card: offers split 5 / 8 = 62.5% and 3 / 8 =
    // 37.5%, while the single orders volume is 100% of its own row.
    const ReportingVolumeChartCard both(summaryOf({{"offersStainlessVolumeM3", 5}, {"offersGalvanizedVolumeM3", 3},
                                                   {"ordersStainlessVolumeM3", 1}}),
                                        QStringLiteral("de"));
    EXPECT_EQ(both.rowLabels(), QStringList({"Angebote", "Aufträge"}));
    EXPECT_EQ(legendLabels(&both), QStringList({"Edelstahl (62,5 %)", "Verzinkt (37,5 %)", "Edelstahl (100,0 %)"}));

    const ReportingVolumeChartCard empty(summaryOf({{"offersCount", 1}}), QStringLiteral("de"));
    // Without volumes there are no rows, but an empty bar widget still takes their place.
    EXPECT_TRUE(empty.rowLabels().isEmpty());
    EXPECT_NE(empty.findChild<QWidget *>(QStringLiteral("reportingVolumeBar")), nullptr);
    // A sliver keeps a visible weight; litres decide the proportion.
    EXPECT_EQ(ReportingVolumeChartCard::weightOf(0.0001), 1);
    // Weights are whole litres: 2.5 m³ gives 2500. The 0.0001 m³ above is a tenth of a litre and
    // would become 0 without the lower limit of 1.
    EXPECT_EQ(ReportingVolumeChartCard::weightOf(2.5), 2500);
}

TEST_F(ReportingCardsTest, ProfitabilityBarsMetricsAndTheLossBar)
{
    // 100 000 revenue, 80 000 of it with costs of 60 000: the five values stay.
    const ReportingSummary s = summaryOf({{"revenueExclVatTry", 100000}, {"revenueWithCostExclVatTry", 80000},
                                          {"totalCostTry", 60000}, {"materialCostTry", 60000},
                                          {"ordersApproved", 4}, {"ordersApprovedWithCost", 2}});
    // The empty list is the trend, which is why trendChart() is null while the bar chart exists.
    const ReportingProfitabilitySection section(s.displayProfitability(), {}, tl());
    EXPECT_FALSE(section.isUnavailable());
    ASSERT_NE(section.chart(), nullptr);
    EXPECT_EQ(section.trendChart(), nullptr);
    QStringList rows;
    for (const ReportingMetricRow *row : section.metricRows())
        rows << row->labelKey() + QStringLiteral("=") + row->valueText();
    // Averages use different divisors: revenue is spread over all 4 approved orders, profit only
    // over the 2 that have costs, 20,000 / 2 = 10,000.
    EXPECT_EQ(rows, QStringList({"reporting_total_revenue=100,000.00 TL", "reporting_gross_profit=20,000.00 TL",
                                 "reporting_gross_margin=25.0%", "reporting_orders_approved=4",
                                 "reporting_average_revenue=25,000.00 TL", "reporting_average_profit=10,000.00 TL"}));

    // Revenue 100 000 and cost 120 000 on every order: a red loss bar, the cost bar the widest.
    const ReportingSummary loss = summaryOf({{"revenueExclVatTry", 100000}, {"revenueWithCostExclVatTry", 100000},
                                             {"totalCostTry", 120000}, {"materialCostTry", 120000},
                                             {"ordersApproved", 2}, {"ordersApprovedWithCost", 2}});
    const QList<ReportingProfitabilityChart::Bar> bars =
        ReportingProfitabilityChart::barsFor(loss.displayProfitability(), tl());
    // An assertion instead of an expectation, since the at() calls below need all three bars.
    ASSERT_EQ(bars.size(), 3);
    EXPECT_EQ(bars.at(2).labelKey, QStringLiteral("reporting_chart_loss"));
    EXPECT_EQ(bars.at(2).color, AppReportingColors::loss());
    EXPECT_EQ(bars.at(2).valueText, QStringLiteral("-20,000.00 TL"));
    // Bars are scaled to the largest amount, here the cost of 120 000. The loss bar uses the size
    // of the loss without its sign, 20 000 / 120 000, because a negative fraction has no width.
    EXPECT_EQ(bars.at(1).fraction, 1);
    EXPECT_NEAR(bars.at(0).fraction, 100000.0 / 120000, 1e-12);
    EXPECT_NEAR(bars.at(2).fraction, 20000.0 / 120000, 1e-12);
    // In dollars at 40 the bars carry the converted amounts; at a rate of 0 there are none.
    EXPECT_EQ(ReportingProfitabilityChart::barsFor(loss.displayProfitability(), {en, PriceCurrency::usd, 40, 50})
                  .at(0)
                  .valueText,
              QStringLiteral("2,500.00 USD"));
    // A rate of 0 cannot convert the amounts, so the chart gets no bars at all instead of bars of
    // 0.
    EXPECT_TRUE(ReportingProfitabilityChart::barsFor(loss.displayProfitability(), {en, PriceCurrency::usd, 0, 50}).isEmpty());

    // Approved orders without revenue: only the notice.
    const ReportingProfitabilitySection unavailable(summaryOf({{"ordersApproved", 3}}).displayProfitability(), {}, tl());
    EXPECT_TRUE(unavailable.isUnavailable());
    EXPECT_TRUE(unavailable.metricRows().isEmpty());
    EXPECT_EQ(unavailable.chart(), nullptr);

    // Revenue without cost data: no bars, profit and margin "—".
    const ReportingProfitabilitySection noCosts(summaryOf({{"revenueExclVatTry", 100000}, {"ordersApproved", 4}})
                                                    .displayProfitability(),
                                                {}, tl());
    EXPECT_EQ(noCosts.chart(), nullptr);
    // Rows 1, 2 and 5 are gross profit, gross margin and average profit, the three that need
    // costs. The rows keep their places when a value is missing.
    EXPECT_EQ(noCosts.metricRows().at(1)->valueText(), QStringLiteral("—"));
    EXPECT_EQ(noCosts.metricRows().at(2)->valueText(), QStringLiteral("—"));
    EXPECT_EQ(noCosts.metricRows().at(5)->valueText(), QStringLiteral("—"));
}

TEST_F(ReportingCardsTest, ProfitabilityTrendDipsBelowZeroAndHidesWhenFlat)
{
    // Resolves a January day to its week. The 6th and the 13th are Mondays, in weeks 2 and 3 of
    // 2025, hence the axis labels W02 and W03.
    const auto point = [](int day, ReportingSummary s) {
        return ReportingTrendPoint{ReportingPeriodResolver::resolve(QDateTime(QDate(2025, 1, day), QTime(12, 0), Qt::UTC),
                                                                    ReportingPeriodType::week),
                                   s};
    };
    const QList<ReportingTrendPoint> trend{
        point(6, summaryOf({{"revenueExclVatTry", 4000}, {"revenueWithCostExclVatTry", 4000}, {"totalCostTry", 5000}})),
        point(13, summaryOf({{"ordersCount", 1}}))};
    // The series are revenue, cost and profit, divided by the dollar rate of 40: 4000 gives 100,
    // 5000 gives 125 and the loss of 1000 gives -25. The second week has only an order, so it
    // contributes 0 to each line.
    const QList<ReportingLineSeries> dollars = ReportingProfitabilityTrendChart::seriesFor(trend, {en, PriceCurrency::usd, 40, 50});
    EXPECT_EQ(dollars.at(0).values, QList<double>({100, 0}));
    EXPECT_EQ(dollars.at(1).values, QList<double>({125, 0}));
    EXPECT_EQ(dollars.at(2).values, QList<double>({-25, 0}));
    EXPECT_FALSE(dollars.at(2).filled);
    const ReportingProfitabilityTrendChart chart(trend, tl());
    ASSERT_NE(chart.chart(), nullptr);
    EXPECT_EQ(chart.chart()->axisLabels(), QStringList({"W02", "W03"}));
    // Unconvertible amounts count as 0, and all zero shows nothing.
    const ReportingProfitabilityTrendChart flat(trend, {en, PriceCurrency::eur, 40, 0});
    EXPECT_EQ(flat.chart(), nullptr);
}

TEST_F(ReportingCardsTest, CostBreakdownRowsSharesAndPie)
{
    const ReportingSummary s = summaryOf({{"materialCostTry", 600}, {"productionLaborCostTry", 200},
                                          {"assemblyLaborCostTry", 200}, {"totalCostTry", 1000}});
    // The second argument decides whether the card shows figures or its notice; the card built
    // with false at the end of this test has no rows.
    const ReportingCostBreakdownCard card(s.costBreakdown, s.showCostBreakdown(), tl());
    ASSERT_NE(card.donut(), nullptr);
    ASSERT_NE(card.donut()->pie(), nullptr);
    QStringList rows;
    for (const ReportingMetricRow *row : card.metricRows())
        rows << row->labelText() + QStringLiteral("=") + row->valueText();
    // Shares are taken of the parts, 600 / 1000 and 200 / 1000. Shipping was not given, yet it
    // keeps its row at 0 because other costs exist.
    EXPECT_EQ(rows, QStringList({"Material (60.0%)=600.00 TL", "Production Labor (20.0%)=200.00 TL",
                                 "Assembly Labor (20.0%)=200.00 TL", "Shipping (0.0%)=0.00 TL"}));
    EXPECT_EQ(card.metricRows().at(1)->dotColor(), AppReportingColors::productionLaborCost());

    // Only the total: four rows of 0 without a share, and no pie.
    const ReportingSummary total = summaryOf({{"totalCostTry", 1000}});
    const ReportingCostBreakdownCard onlyTotal(total.costBreakdown, total.showCostBreakdown(), tl());
    EXPECT_EQ(onlyTotal.donut(), nullptr);
    QStringList bare;
    for (const ReportingMetricRow *row : onlyTotal.metricRows())
        bare << row->labelText() + QStringLiteral("=") + row->valueText();
    // With all parts at 0 no share can be formed, so the labels carry no percentage; "(0.0%)"
    // would claim a known share.
    EXPECT_EQ(bare, QStringList({"Material=0.00 TL", "Production Labor=0.00 TL", "Assembly Labor=0.00 TL", "Shipping=0.00 TL"}));

    const ReportingCostBreakdownCard hidden(ReportingSummary::empty().costBreakdown, false, tl());
    EXPECT_TRUE(hidden.isUnavailable());
    EXPECT_TRUE(hidden.metricRows().isEmpty());
}

// The side starts from 168 and shrinks as text grows: at 1.2 it is 168 / 1.2 = 140. It stays
// between 128 and 168, so 1.35, which would give about 124, is raised to 128 and 0.8 does not
// enlarge it. A narrow card limits it too: a width of 250 gives 145, while 100 falls back to 128.
TEST_F(ReportingCardsTest, TheCostPieIsSizedByTextScaleAndWidth)
{
    const struct {
        qreal scale, width, side;
    } cases[] = {
        {1, 1000, 168},   {1.35, 1000, 128}, {2, 1000, 128},  {0.8, 1000, 168},
        {1, 250, 145},    {1, 100, 128},     {1.2, 1000, 140},
    };
    for (const auto &c : cases)
        EXPECT_NEAR(ReportingCostDonutChart::sideFor(c.scale, c.width), c.side, 1e-9) << c.scale << " " << c.width;
}

TEST_F(ReportingCardsTest, LegendLabelsWrapToTheirLineLimit)
{
    const QString longLabel = QStringLiteral("A long legend label that needs several lines to be read in full at this width");
    // Without the second argument a label may take two lines; with it, as below, four. Text beyond
    // the limit is cut and ends in an ellipsis.
    const ReportingChartLegend flowing({{AppReportingColors::revenue(), longLabel}});
    const ReportingChartLegend columns({{AppReportingColors::revenue(), longLabel}}, 1);
    const QStringList two = flowing.labels().first()->linesFor(90);
    const QStringList four = columns.labels().first()->linesFor(90);
    EXPECT_EQ(two.size(), 2);
    EXPECT_EQ(four.size(), 4);
    EXPECT_TRUE(two.last().endsWith(QStringLiteral("…")));
    // Given enough width the label stays on one line, unchanged and without an ellipsis.
    EXPECT_EQ(columns.labels().first()->linesFor(2000), QStringList({longLabel}));
}
