#include "cloud/documents/query_snapshot.h"
#include "core/utils/app_clock.h"
#include "features/offers/backend/offer_pricing_functions.h"
#include "features/orders/detail/order_detail_controller.h"
#include "features/orders/detail/order_detail_workflow_ops.h"
#include "features/reporting/controllers/reporting_controller.h"
#include "features/reporting/backend/report_rollup_triggers.h"
#include "features/reporting/domain/reporting_period_resolver.h"
#include "tests/features/orders/orders_backend_fixture.h"
#include "tests/features/reporting/report_rollup_fixture.h"

namespace reportingservertest {
namespace {

using namespace orderstest;
using rollupfixture::expectedRollups;
using rollupfixture::Script;
using rollupfixture::storedRollups;
using features::reporting::ReportingSummary;

const QString kDenied = QStringLiteral("permission-denied");

// The rollups on a real korvaline-server: firm A's records are put into its database while no
// trigger sees them, so the server's next start has to rebuild every rollup; clients that skip
// the application then try what a hostile program would.
class ReportRollupsOnAServerTest : public OrdersServerFixture {
protected:
    void SetUp() override
    {
        OrdersServerFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        succeed(Script::make().write(*store, rootPath(firmA)));
        server->kill();
        ASSERT_TRUE(server->start()) << server->error().toStdString();
        ASSERT_TRUE(testsupport::waitUntil([this] { return rollupsOf(firmA) == expectedRollups(); }))
            << "the server's start left other rollups: " << [this] {
                   QStringList differ;
                   const auto now = rollupsOf(firmA);
                   const auto want = expectedRollups();
                   for (const auto &[id, summary] : want)
                       if (!now.count(id) || !(now.at(id) == summary))
                           differ << id + (now.count(id) ? QStringLiteral(" (revenue %1, want %2; offers %3, want %4)").arg(now.at(id).revenueExclVatTry).arg(summary.revenueExclVatTry).arg(now.at(id).offers.count).arg(summary.offers.count) : QStringLiteral(" missing"));
                   for (const auto &[id, summary] : now)
                       if (!want.count(id))
                           differ << id + QStringLiteral(" extra");
                   return differ.join(QStringLiteral(", ")).toStdString();
               }();
    }

    std::map<QString, ReportingSummary> rollupsOf(const QString &company)
    {
        return storedRollups(valueOf(store->collection(rootPath(company) + QStringLiteral("/report_rollups")).get()));
    }
    QString rollupPath(const QString &company, const QString &id) const
    {
        return rootPath(company) + QStringLiteral("/report_rollups/") + id;
    }
    QString read(cloud::DocumentStore &client, const QString &company = {})
    {
        return failureText(client.doc(rollupPath(company.isEmpty() ? firmA : company, QStringLiteral("week_2025-W02"))).get());
    }
    QString list(cloud::DocumentStore &client, const QString &company = {})
    {
        return failureText(client.collection(rootPath(company.isEmpty() ? firmA : company) + QStringLiteral("/report_rollups")).get());
    }
};

TEST_F(ReportRollupsOnAServerTest, AStartRebuildsTheFirmsRollupsAndARecordChangeMovesThemAgain)
{
    // The start found every rollup missing and wrote the hand-computed table (SetUp). A manager
    // now prices O1 in dollars with a rate of its own: A2, which follows O1, takes its share and
    // the rate into its record, and W02 and January follow, through the server's triggers. No
    // client writes the record itself.
    cloud::DocumentStore owner = computerOf(QStringLiteral("owner@a.test"));
    cloud::MapValue rate;
    rate[QStringLiteral("exchangeRate")] = cloud::Value(30.0);
    EXPECT_EQ(failureText(owner.doc(recordPath(QStringLiteral("A2"))).update(rate)), kDenied);
    Offer::PricingUpdate pricing;
    pricing.currency = QStringLiteral("USD");
    pricing.priceExclVat = 4000;
    pricing.priceInclVat = 4800;
    pricing.exchangeRate = 30.0;
    pricing.paymentType = QStringLiteral("SİPARİŞTE PEŞİN OLARAK");
    cloud::MapValue repricing;
    repricing[QStringLiteral("offerId")] = cloud::Value(QStringLiteral("O1"));
    repricing[QStringLiteral("pricing")] = cloud::Value(features::offers::OfferPricingFunctions::encodePricing(pricing));
    valueOf(computers.back().second->functions().callable(features::offers::OfferPricingFunctions::kUpdateOfferPricing).call(repricing));
    ASSERT_TRUE(testsupport::waitUntil([this] { return rollupsOf(firmA).at(QStringLiteral("week_2025-W02")).revenueExclVatTry == 165000; }));
    const std::map<QString, ReportingSummary> now = rollupsOf(firmA);
    EXPECT_EQ(now.at(QStringLiteral("month_2025-01")).revenueExclVatTry, 165000.0);
    EXPECT_EQ(now.at(QStringLiteral("week_2025-W02")).revenueWithCostExclVatTry, 105000.0);
    EXPECT_EQ(valueOf(store->doc(rollupPath(firmA, QStringLiteral("week_2025-W02"))).get()).get(QStringLiteral("ordersAtSettingsRate")), cloud::Value(0));
    EXPECT_EQ(now.at(QStringLiteral("week_2025-W03")), expectedRollups().at(QStringLiteral("week_2025-W03")));
    // Another firm's records are its own: none of firm A's rollups went there.
    EXPECT_TRUE(rollupsOf(firmB).empty());
}

// On the server too: a manager's new dollar rate reprices the dollar record filed without one,
// and a removed offer leaves its week and month.
TEST_F(ReportRollupsOnAServerTest, ANewDollarRateAndARemovedOfferMoveTheRollups)
{
    cloud::DocumentStore owner = computerOf(QStringLiteral("owner@a.test"));
    cloud::MapValue rate;
    rate[QStringLiteral("usdRate")] = cloud::Value(45.0);
    succeed(owner.doc(rootPath(firmA) + QStringLiteral("/organization_settings/global")).update(rate));
    ASSERT_TRUE(testsupport::waitUntil([this] { return rollupsOf(firmA).at(QStringLiteral("week_2025-W02")).revenueExclVatTry == 195000; }));
    EXPECT_EQ(rollupsOf(firmA).at(QStringLiteral("month_2025-01")).revenueExclVatTry, 195000.0);

    succeed(owner.doc(rootPath(firmA) + QStringLiteral("/offers/O3")).deleteDocument());
    ASSERT_TRUE(testsupport::waitUntil([this] { return rollupsOf(firmA).at(QStringLiteral("week_2025-W03")).offers.count == 0; }));
    EXPECT_EQ(rollupsOf(firmA).at(QStringLiteral("month_2025-01")).offers.count, 2);
}

TEST_F(ReportRollupsOnAServerTest, OnlyTheReadersOfFinancialRecordsReadRollupsAndNoClientWritesOne)
{
    const struct {
        const char *email;
        bool reads;
    } members[] = {
        {"owner@a.test", true},  {"viewer@a.test", true}, {"approver@a.test", false},
        {"quoter@a.test", false}, {"orders@a.test", false}, {"staff@a.test", false},
    };
    cloud::MapValue forged = expectedRollups().at(QStringLiteral("week_2025-W02")).toFirestore();
    forged[QStringLiteral("revenueExclVatTry")] = cloud::Value(1.0);
    for (const auto &member : members) {
        SCOPED_TRACE(member.email);
        cloud::DocumentStore client = computerOf(QString::fromLatin1(member.email));
        const QString expected = member.reads ? QString() : kDenied;
        EXPECT_EQ(read(client), expected);
        EXPECT_EQ(list(client), expected);
        // Nobody writes one: not a new period, not a change, not a removal, not the queue.
        const cloud::DocumentReference existing = client.doc(rollupPath(firmA, QStringLiteral("week_2025-W02")));
        EXPECT_EQ(failureText(existing.set(forged)), kDenied);
        EXPECT_EQ(failureText(existing.update(forged)), kDenied);
        EXPECT_EQ(failureText(existing.deleteDocument()), kDenied);
        EXPECT_EQ(failureText(client.doc(rollupPath(firmA, QStringLiteral("week_2030-W01"))).set(forged)), kDenied);
        const cloud::DocumentReference queue = client.doc(rootPath(firmA) + QStringLiteral("/report_rollup_queue/pending"));
        EXPECT_EQ(failureText(queue.get()), kDenied);
        EXPECT_EQ(failureText(queue.set(forged)), kDenied);
    }
    EXPECT_EQ(rollupsOf(firmA), expectedRollups());

    // Another firm's rollups are out of reach both ways.
    cloud::DocumentStore otherFirm = computerOf(QStringLiteral("owner@b.test"));
    EXPECT_EQ(read(otherFirm), kDenied);
    EXPECT_EQ(list(otherFirm), kDenied);
    EXPECT_EQ(list(otherFirm, firmB), QString());
    cloud::DocumentStore ownerOfA = computerOf(QStringLiteral("owner@a.test"));
    EXPECT_EQ(read(ownerOfA, firmB), kDenied);
    EXPECT_EQ(list(ownerOfA, firmB), kDenied);
}

// The application's clock stands still from the moment it is set: the week B shows and the moment
// A approves in cannot fall on two sides of a week's end.
class StillClock : public core::AppClock {
public:
    qint64 nowMicroseconds() const override { return micros_; }

private:
    qint64 micros_ = core::AppClock().nowMicroseconds();
};

// Two computers of firm A on one korvaline-server: this one (B) runs the application with a
// manager's reports tab, A is an approver's computer of its own.
class ReportsOnTwoComputersTest : public OrdersServerFixture {
protected:
    void SetUp() override
    {
        OrdersServerFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // After the fixture's fresh authentication controller, so this one follows it.
        features::reporting::ReportingController::resetInstanceForTesting();
    }
    void TearDown() override
    {
        features::reporting::ReportingController::resetInstanceForTesting();
        core::AppClock::setInstanceForTesting(nullptr);
        OrdersServerFixture::TearDown();
    }

    // Approves order `id` with `source` as the offer in force, as the order screen on A does.
    void approveOnA(const QString &id, const Offer &source)
    {
        const cloud::DocumentStore a = computerOf(QStringLiteral("approver@a.test"));
        OrderDetailController::Environment env;
        const auth::AppUser user = userOf(firmA, approver);
        env.currentUser = [user] { return std::optional<auth::AppUser>(user); };
        env.ownerId = [uid = approver](const std::optional<auth::AppUser> &) { return std::optional<QString>(uid); };
        env.scope = [a, company = firmA]() -> QCoro::Task<core::FirestorePathResolver> {
            co_return core::FirestorePathResolver(a, company, QStringLiteral("modular_tank"));
        };
        const cloud::BackEndFunctions functions = computers.back().second->functions();
        env.callFunction = [functions](QString name, cloud::MapValue data) -> QCoro::Task<cloud::MapValue> {
            QCoro::Task<cloud::MapValue> calling = functions.callable(name).call(std::move(data));
            co_return co_await std::move(calling);
        };
        OrderDetailController onA(OrderJson::fromDocument(valueOf(store->doc(orderPath(id)).get())), {}, env);
        ASSERT_TRUE(valueOf(OrderDetailWorkflowOps::approveOrder(onA, source)).has_value());
    }
};

TEST_F(ReportsOnTwoComputersTest, AnOrderApprovedOnOneShowsInTheOthersReportAfterNavigating)
{
    using features::reporting::ReportingController;
    using features::reporting::ReportingPeriodType;
    // An order waiting for approval since long before this week.
    const Offer source = offer(QStringLiteral("offer-1"), 1000, 3, orderClerk);
    seed(firmA, source);
    seedOrder(anOrder(QStringLiteral("o1"), orderClerk));

    // B: the founder opens the reports of this week.
    signInUser(QStringLiteral("owner@a.test"));
    core::AppClock::setInstanceForTesting(std::make_shared<StillClock>());
    ReportingController &reports = ReportingController::instance();
    reports.setPeriodType(ReportingPeriodType::week);
    const auto loaded = [&reports] { return testsupport::waitUntil([&reports] { return !reports.loading() && reports.summary().has_value(); }); };
    ASSERT_TRUE(loaded());
    const QString thisWeek = ReportingController::currentPeriod(ReportingPeriodType::week).key;
    ASSERT_EQ(reports.activePeriod().key, thisWeek);
    EXPECT_EQ(reports.summary()->ordersApproved, 0);
    EXPECT_FALSE(reports.summary()->hasData);

    // A approves it, at the back end's time.
    approveOnA(QStringLiteral("o1"), source);
    const FinancialRecord record = FinancialRecord::fromFirestore(QStringLiteral("o1"), stored(recordPath(QStringLiteral("o1"))));
    if (features::reporting::ReportingPeriodResolver::resolve(record.approvedAt, ReportingPeriodType::week).key != thisWeek)
        GTEST_SKIP() << "a week ended between B's opening of its reports and the server's approval";

    // B steps to the previous week and back until the back end's rollup has caught up; then this
    // week holds the approval and its money, which only the rollups carry.
    const auto countedAfterNavigating = [&] {
        reports.goToPreviousPeriod();
        reports.goToNextPeriod();
        return loaded() && reports.activePeriod().key == thisWeek && reports.summary()->ordersApproved == 1;
    };
    ASSERT_TRUE(testsupport::waitUntil(countedAfterNavigating));
    EXPECT_TRUE(reports.summary()->hasData);
    EXPECT_DOUBLE_EQ(reports.summary()->revenueExclVatTry, record.priceExclVat * double(record.quantity));
    EXPECT_EQ(reports.trend().size(), 6);
    EXPECT_EQ(reports.trend().last().summary.ordersApproved, 1);
}

} // namespace
} // namespace reportingservertest
