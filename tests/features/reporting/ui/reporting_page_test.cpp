/*
 * Drives one reporting page through its fixture, with a report source whose summaries the tests
 * fill by period key and whose answers they can hold back. A test stores summaries, shows the
 * page, then acts through the controller, the navigator buttons or the signed-in user, and reads
 * back the page state, the card names and the controller's figures. Summaries have to be stored
 * before the load that should find them, and settle() has to run before the result of a navigation
 * is read. The count of summary loads shows which actions reach the source and which work on
 * figures already held.
 */
#include "common/dashboard/dashboard_list_skeleton.h"
#include "common/selection/app_sliding_segmented_control.h"
#include "common/widgets/app_secondary_button.h"
#include "common/widgets/exchange_rate_badge.h"
#include "features/reporting/widgets/reporting_conversion_card.h"
#include "features/reporting/widgets/reporting_cost_breakdown_card.h"
#include "features/reporting/widgets/reporting_currency_toolbar.h"
#include "features/reporting/widgets/reporting_metric_row.h"
#include "features/reporting/widgets/reporting_profitability_chart.h"
#include "features/reporting/widgets/reporting_profitability_section.h"
#include "tests/features/reporting/ui/reporting_page_fixture.h"

#include <QAbstractButton>

using namespace reportingtest;

namespace {

// The expectations are built by joining these lists and comparing them with cardNames(), so the
// order here is the expected order of the cards on the page and not just a set of names.
const QStringList kCommercial{QStringLiteral("reportingOffersSection"), QStringLiteral("reportingOrdersSection"),
                              QStringLiteral("reportingConversionCard"), QStringLiteral("reportingTrendChartCard"),
                              QStringLiteral("reportingVolumeChartCard")};
const QString kProduction = QStringLiteral("reportingProductionDeliverySection");
// Stands last in every full expectation: commercial cards, then production, then money. Within the
// money cards the currency switch comes before the two cards it converts.
const QStringList kMoney{QStringLiteral("reportingCurrencyToolbar"), QStringLiteral("reportingProfitabilitySection"),
                         QStringLiteral("reportingCostBreakdownCard")};

} // namespace

class ReportingPageTest : public ReportingPageFixture {};

// One page is rebuilt for all users in turn, so each case also proves that nothing of the previous
// user's cards stays behind. Rights do not simply add up: creating quotes alone gives the
// commercial cards and production, while creating quotes together with approving orders gives
// production only. Viewing financial records adds the money cards to a user who sees all records,
// but opens nothing by itself.
TEST_F(ReportingPageTest, EachKindOfUserSeesTheCardsItsRightsAllow)
{
    // Stored under the active period's key before the page is shown, so the first load already
    // finds full figures and a missing card can only come from the user's rights.
    reports.summaries.insert(controller().activePeriod().key, fullSummary());
    const struct {
        const char *name;
        std::optional<auth::AppUser> user;
        std::optional<QStringList> cards; // none: access denied
    } cases[] = {
        {"manager", manager(), kCommercial + QStringList{kProduction} + kMoney},
        {"root", user(QStringLiteral("root")).withIsRoot(true), kCommercial + QStringList{kProduction} + kMoney},
        {"all records with financial rights",
         user(QStringLiteral("auditor")).withViewAllRecords(true).withViewFinancialRecords(true),
         kCommercial + QStringList{kProduction} + kMoney},
        {"all records without financial rights", user(QStringLiteral("viewer")).withViewAllRecords(true),
         kCommercial + QStringList{kProduction}},
        {"financial rights alone reach nothing of it", user(QStringLiteral("accountant")).withViewFinancialRecords(true),
         std::nullopt},
        {"operations", user(QStringLiteral("workshop")).withEnterProductionStages(true), QStringList{kProduction}},
        {"quotes and approvals take the operations path",
         user(QStringLiteral("mixed")).withCreateQuotes(true).withApproveOrders(true), QStringList{kProduction}},
        {"sales", user(QStringLiteral("sales")).withCreateQuotes(true), kCommercial + QStringList{kProduction}},
        {"orders clerk", user(QStringLiteral("clerk")).withCreateOrders(true), kCommercial + QStringList{kProduction}},
        {"no rights", user(QStringLiteral("nobody")), std::nullopt},
        {"nobody signed in", std::nullopt, std::nullopt},
    };
    showPage();
    for (const auto &c : cases) {
        // The user has to be set before the rebuild, because the expectations are read straight
        // after it.
        auth::CurrentUser::setForTesting(c.user);
        page_->rebuild();
        if (!c.cards) {
            EXPECT_EQ(page_->state(), ReportingPage::State::accessDenied) << c.name;
            // Visibility is asked relative to the page, so the answer depends on what the page
            // itself hides and not on whether its window is on screen.
            EXPECT_TRUE(page_->findChild<QWidget *>(QStringLiteral("reportingAccessDenied"))->isVisibleTo(page_)) << c.name;
            EXPECT_FALSE(page_->selector()->isVisibleTo(page_)) << c.name;
            EXPECT_TRUE(page_->cards().isEmpty()) << c.name;
            EXPECT_FALSE(page_->currentPeriodButton()->isVisibleTo(page_)) << c.name;
            continue;
        }
        EXPECT_EQ(page_->state(), ReportingPage::State::data) << c.name;
        EXPECT_TRUE(page_->selector()->isVisibleTo(page_)) << c.name;
        // The lists are compared as a whole, so an extra card, a missing one or a wrong order
        // fails.
        EXPECT_EQ(cardNames(), *c.cards) << c.name;
    }
}

// Rights stay the same here and only the summary changes. The cost card stays in each case of the
// table, while the switch and the profitability section need an approved order, a cost or a
// revenue: two orders alone leave just the cost card, two approved orders bring all three.
TEST_F(ReportingPageTest, MoneyCardsFollowTheFiguresOfAManager)
{
    const QString key = controller().activePeriod().key;
    const struct {
        const char *name;
        ReportingSummary summary;
        QStringList money;
    } cases[] = {
        {"revenue and costs", fullSummary(), kMoney},
        // Orders but no approvals: no profitability, no cost figure, so no currency switch either.
        {"no money at all", summaryOf({{"ordersCount", 2}}), {QStringLiteral("reportingCostBreakdownCard")}},
        // A cost without revenue of the period still needs the switch for the cost card.
        {"costs only beside orders", summaryOf({{"ordersCount", 2}, {"totalCostTry", 500}}),
         {QStringLiteral("reportingCurrencyToolbar"), QStringLiteral("reportingProfitabilitySection"),
          QStringLiteral("reportingCostBreakdownCard")}},
        {"approved orders without revenue", summaryOf({{"ordersApproved", 2}}),
         {QStringLiteral("reportingCurrencyToolbar"), QStringLiteral("reportingProfitabilitySection"),
          QStringLiteral("reportingCostBreakdownCard")}},
    };
    showPage();
    for (const auto &c : cases) {
        // Each case goes under the same key and is loaded again, so the page moves from one set of
        // figures to the next without changing period.
        reports.summaries.insert(key, c.summary);
        succeedLoad();
        QStringList names = cardNames();
        // Takes the commercial and production cards out and keeps the rest in page order. A case
        // therefore judges the money cards only, and an unknown card name would stay in the list
        // and fail the comparison.
        names.erase(std::remove_if(names.begin(), names.end(), [](const QString &n) {
                        return kCommercial.contains(n) || n == kProduction;
                    }),
                    names.end());
        EXPECT_EQ(names, c.money) << c.name;
    }
    // Only costs: no data at all, so the empty state instead of the cost card.
    reports.summaries.insert(key, summaryOf({{"totalCostTry", 500}, {"materialCostTry", 500}}));
    succeedLoad();
    // The same cost of 500 gave three money cards in the table above, where two orders stood
    // beside it. Costs are not counted when the page decides whether a period has data.
    EXPECT_EQ(page_->state(), ReportingPage::State::noData);
    EXPECT_NE(page_->findChild<QWidget *>(QStringLiteral("reportingNoData")), nullptr);
    EXPECT_TRUE(page_->cards().isEmpty());
}

// Two loads are in flight at once and answer in the wrong order; only the one for the period now
// active may store its figures. The factor given to fullSummary tells them apart: factor 1 gives 8
// offers and factor 3 gives 24.
TEST_F(ReportingPageTest, TwoQuickStepsBackKeepTheFiguresOfTheSecond)
{
    const ReportingPeriod current = controller().activePeriod();
    const ReportingPeriod one = ReportingPeriodResolver::previous(current);
    const ReportingPeriod two = ReportingPeriodResolver::previous(one);
    reports.summaries.insert(current.key, fullSummary(1));
    reports.summaries.insert(one.key, fullSummary(2));
    reports.summaries.insert(two.key, fullSummary(3));
    showPage();
    ASSERT_EQ(controller().summary()->offers.count, 8);

    // Set only after the first load has finished. From here on a load waits until release() is
    // called with its period key.
    reports.holdLoads = true;
    QAbstractButton *previous = page_->selector()->navigator()->previousButton();
    QTest::mouseClick(previous, Qt::LeftButton);
    // No settle() between the clicks, so the second step starts while the load of the first is
    // still held.
    QTest::mouseClick(previous, Qt::LeftButton);
    settle();
    EXPECT_EQ(controller().activePeriod().key, two.key);
    EXPECT_TRUE(controller().loading());
    // The controller still holds the summary of the period it came from, yet the page shows the
    // skeleton and not figures that belong to another period.
    EXPECT_EQ(page_->state(), ReportingPage::State::loading);
    EXPECT_NE(page_->findChild<DashboardListSkeleton *>(QStringLiteral("reportingSkeleton")), nullptr);

    // The newer load answers first, the older one last: the older one is dropped.
    reports.release(two.key);
    settle();
    // The load of the first step is still held at this point, so the loading flag belongs to the
    // newest load and does not wait for older ones.
    EXPECT_FALSE(controller().loading());
    EXPECT_EQ(controller().summary()->offers.count, 24);
    reports.release(one.key);
    settle();
    EXPECT_EQ(controller().summary()->offers.count, 24);
    // The last trend point is the active period, so a late answer that replaced only the trend
    // would be caught here.
    EXPECT_EQ(controller().trend().last().period.key, two.key);
    EXPECT_EQ(page_->state(), ReportingPage::State::data);
    // Dropping an outdated answer is a normal end of a load and raises no error.
    EXPECT_EQ(uncaught, 0);
}

// A failure ends the loading state but replaces neither the summary nor the trend, so the page
// goes from loading back to data instead of to an empty state.
TEST_F(ReportingPageTest, AFailedLoadKeepsTheOldFiguresAndReportsTheError)
{
    const ReportingPeriod current = controller().activePeriod();
    reports.summaries.insert(current.key, fullSummary());
    showPage();
    // Copies, not references: the comparison after the failure needs the values as they were
    // before the navigation.
    const ReportingSummary before = *controller().summary();
    const QList<ReportingTrendPoint> trendBefore = controller().trend();

    reports.holdLoads = true;
    QTest::mouseClick(page_->selector()->navigator()->previousButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(page_->state(), ReportingPage::State::loading);
    // The second argument makes the held load end in an error instead of an answer.
    reports.release(ReportingPeriodResolver::previous(current).key, true);
    settle();
    EXPECT_FALSE(controller().loading());
    EXPECT_EQ(*controller().summary(), before);
    EXPECT_EQ(controller().trend(), trendBefore);
    EXPECT_EQ(page_->state(), ReportingPage::State::data);
    // Nobody awaits a load started by navigation: its failure reaches the global handler.
    EXPECT_EQ(uncaught, 1);
}

TEST_F(ReportingPageTest, NextIsOffOnTheCurrentPeriodAndTheButtonBringsItBack)
{
    showPage();
    controller().setPeriodType(ReportingPeriodType::week);
    settle();
    const ReportingPeriod thisWeek = ReportingController::currentPeriod(ReportingPeriodType::week);
    EXPECT_EQ(controller().activePeriod().key, thisWeek.key);
    AppPeriodNav *nav = page_->selector()->navigator();
    EXPECT_TRUE(nav->isNextDimmed());
    EXPECT_FALSE(page_->currentPeriodButton()->isActive());
    // Taken after the switch to weeks has settled, so a later difference can only come from
    // goNext().
    const int loads = reports.summaryLoads;
    // Called directly and not by a click, so the stop at the current period is proved for the
    // navigator's own step and not just for a dimmed button.
    nav->goNext();
    settle();
    EXPECT_EQ(controller().activePeriod().key, thisWeek.key);
    EXPECT_EQ(reports.summaryLoads, loads);

    QTest::mouseClick(nav->previousButton(), Qt::LeftButton);
    settle();
    EXPECT_FALSE(nav->isNextDimmed());
    // One step back turns both controls round together: next becomes available and the return
    // button active. Coming back to this week switches the return button off again.
    EXPECT_TRUE(page_->currentPeriodButton()->isActive());
    EXPECT_EQ(page_->currentPeriodButton()->button()->text(), QStringLiteral("This Week"));
    QTest::mouseClick(page_->currentPeriodButton()->button(), Qt::LeftButton);
    settle();
    EXPECT_EQ(controller().activePeriod().key, thisWeek.key);
    EXPECT_FALSE(page_->currentPeriodButton()->isActive());
}

TEST_F(ReportingPageTest, SwitchingTypeShowsTheCurrentPeriodAndTheSameSegmentLoadsNothing)
{
    showPage();
    // Two steps back give the type switch below a position in the past that it could wrongly carry
    // over.
    controller().goToPreviousPeriod();
    controller().goToPreviousPeriod();
    settle();
    const int loads = reports.summaryLoads;
    // Month is already the type in force, so choosing it again has to leave the load count as it
    // is.
    controller().setPeriodType(ReportingPeriodType::month);
    EXPECT_EQ(reports.summaryLoads, loads);
    controller().setPeriodType(ReportingPeriodType::week);
    settle();
    // Exactly one more load: the switch of type and the jump to the current week are one change
    // and not two.
    EXPECT_EQ(reports.summaryLoads, loads + 1);
    EXPECT_EQ(controller().activePeriod().key, ReportingController::currentPeriod(ReportingPeriodType::week).key);
    EXPECT_EQ(page_->selector()->typeControl()->selectedIndex(), 0);
}

TEST_F(ReportingPageTest, TheDisplayCurrencyConvertsTheMoneyCardsWithoutALoad)
{
    reports.summaries.insert(controller().activePeriod().key, fullSummary());
    // Rates are set before the page is shown: a usable one for dollars, and 0 for euros to stand
    // for a rate that is not known.
    AppSettings::instance().bindableUsdRate().setValue(40);
    AppSettings::instance().bindableEurRate().setValue(0);
    showPage();
    const int loads = reports.summaryLoads;
    auto *toolbar = page_->findChild<ReportingCurrencyToolbar *>();
    ASSERT_NE(toolbar, nullptr);
    // No badge before a foreign currency is chosen, as there is no rate to show.
    EXPECT_EQ(toolbar->badge(), nullptr);

    controller().setSelectedDisplayCurrency(PriceCurrency::usd);
    settle();
    EXPECT_EQ(reports.summaryLoads, loads);
    // Looked up again after each switch, so the test does not rely on the widget surviving a
    // rebuild of the cards.
    toolbar = page_->findChild<ReportingCurrencyToolbar *>();
    ASSERT_NE(toolbar->badge(), nullptr);
    EXPECT_EQ(toolbar->badge()->currencyCode(), QStringLiteral("USD"));
    auto *section = page_->findChild<ReportingProfitabilitySection *>();
    // 2,500.00 USD at a rate of 40 stands for 100,000 lira in the summary, so the amount is
    // divided by the rate when it is shown.
    EXPECT_EQ(section->metricRows().first()->valueText(), QStringLiteral("2,500.00 USD"));

    // Euros at a rate of 0: no badge, every amount "—", no bars.
    controller().setSelectedDisplayCurrency(PriceCurrency::eur);
    settle();
    EXPECT_EQ(page_->findChild<ReportingCurrencyToolbar *>()->badge(), nullptr);
    section = page_->findChild<ReportingProfitabilitySection *>();
    ASSERT_NE(section->chart(), nullptr);
    EXPECT_TRUE(section->chart()->bars().isEmpty());
    for (ReportingMetricRow *row : section->metricRows()) {
        // The number of approved orders and the gross margin are not amounts of money, so a
        // missing rate does not blank them.
        if (row->labelKey() == QStringLiteral("reporting_orders_approved") || row->labelKey() == QStringLiteral("reporting_gross_margin"))
            continue;
        EXPECT_EQ(row->valueText(), QStringLiteral("—")) << row->labelKey().toStdString();
    }
    for (ReportingMetricRow *row : page_->findChild<ReportingCostBreakdownCard *>()->metricRows())
        EXPECT_EQ(row->valueText(), QStringLiteral("—"));
    // The settings object outlives this test, so 40 and 0 must not stay in it for the tests that
    // follow.
    AppSettings::instance().bindableUsdRate().setValue(46);
    AppSettings::instance().bindableEurRate().setValue(53);
}
