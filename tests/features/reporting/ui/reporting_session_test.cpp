#include "core/firebase/company_context.h"
#include "features/reporting/services/reporting_service.h"
#include "features/reporting/domain/reporting_period_resolver.h"
#include "tests/features/auth/accounts_fixture.h"
#include "tests/features/reporting/ui/reporting_page_fixture.h"

using namespace accounts;
using namespace reportingtest;

// The reports tab of a firm's founder on a real back end, signed in and out through the
// application's own sign-in: the figures come from the rollups the back end keeps, and leave
// with the session.
class ReportingSessionTest : public AccountsFixture {
protected:
    void SetUp() override
    {
        AccountsFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        LabelTranslation::setCurrentLanguage(QStringLiteral("en"));
        std::tie(firm, founder) = registerFirm(QStringLiteral("owner@a.test"));
        // After the fixture's fresh authentication controller, so this one follows it.
        ReportingController::resetInstanceForTesting();
        DetachedTask::setUncaughtErrorSink([this](std::exception_ptr) { ++uncaught; });
    }
    void TearDown() override
    {
        window.reset();
        ReportingController::resetInstanceForTesting();
        DetachedTask::setUncaughtErrorSink({});
        LabelTranslation::setCurrentLanguage(QStringLiteral("tr"));
        AccountsFixture::TearDown();
    }

    void putRollup(const ReportingPeriod &period, const cloud::MapValue &fields)
    {
        succeed(store->doc(QStringLiteral("companies/%1/modular_tank/root/report_rollups/%2")
                               .arg(firm, ReportingPeriodResolver::rollupDocumentId(period)))
                    .set(fields));
    }

    QString firm;
    QString founder;
    int uncaught = 0;
    std::unique_ptr<NavigatorWindow> window;
};

TEST_F(ReportingSessionTest, SignOutDropsTheFiguresEvenAfterAFailedLoadAndKeepsThePeriod)
{
    ReportingController &reporting = ReportingController::instance();
    const ReportingPeriod current = reporting.activePeriod();
    const ReportingPeriod thisWeek = ReportingController::currentPeriod(ReportingPeriodType::week);
    putRollup(current, fullSummary().toFirestore());
    // A field that is not a number fails the whole load of this week; the months read fine.
    putRollup(thisWeek, cloud::MapValue{{QStringLiteral("ordersApproved"), QStringLiteral("many")}});

    succeed(controller().signIn(QStringLiteral("owner@a.test"), QString::fromLatin1(kPassword)));
    ASSERT_TRUE(controller().currentUser().has_value());
    succeed(CompanyContext::instance().resolve(firm, QStringLiteral("modular_tank")));

    auto *page = new ReportingPage;
    window = std::make_unique<NavigatorWindow>(page, QSize(1000, 900));
    ASSERT_TRUE(testsupport::waitUntil([&] { return reporting.summary().has_value() && !reporting.loading(); }));
    EXPECT_EQ(*reporting.summary(), fullSummary());
    ASSERT_EQ(reporting.trend().size(), 6);
    EXPECT_EQ(reporting.trend().last().summary, fullSummary());
    page->rebuild();
    EXPECT_EQ(page->state(), ReportingPage::State::data);
    EXPECT_TRUE(page->findChild<QWidget *>(QStringLiteral("reportingCostBreakdownCard")));

    reporting.setSelectedDisplayCurrency(PriceCurrency::eur);
    reporting.setPeriodType(ReportingPeriodType::week);
    ASSERT_TRUE(testsupport::waitUntil([&] { return uncaught == 1 && !reporting.loading(); }));
    EXPECT_EQ(*reporting.summary(), fullSummary());

    succeed(controller().signOut());
    EXPECT_FALSE(controller().currentUser().has_value());
    EXPECT_FALSE(reporting.summary().has_value());
    EXPECT_TRUE(reporting.trend().isEmpty());
    EXPECT_FALSE(reporting.loading());
    EXPECT_EQ(reporting.activePeriod().key, thisWeek.key);
    EXPECT_EQ(reporting.periodType(), ReportingPeriodType::week);
    EXPECT_EQ(reporting.selectedDisplayCurrency(), PriceCurrency::eur);
    page->rebuild();
    EXPECT_EQ(page->state(), ReportingPage::State::accessDenied);
    EXPECT_TRUE(page->cards().isEmpty());
}

TEST_F(ReportingSessionTest, ALoadStillRunningAtSignOutIsDropped)
{
    ReportingController &reporting = ReportingController::instance();
    putRollup(reporting.activePeriod(), fullSummary().toFirestore());
    succeed(controller().signIn(QStringLiteral("owner@a.test"), QString::fromLatin1(kPassword)));
    succeed(CompanyContext::instance().resolve(firm, QStringLiteral("modular_tank")));

    // The load is on its way when the session ends; what it brings back is not stored.
    QCoro::Task<void> load = reporting.loadSummary();
    succeed(controller().signOut());
    try {
        QCoro::waitFor(std::move(load));
    } catch (...) {
        // Signed out, the read may be refused; either way nothing may land.
    }
    EXPECT_FALSE(reporting.summary().has_value());
    EXPECT_TRUE(reporting.trend().isEmpty());
    EXPECT_FALSE(reporting.loading());
}
