/*
 * Runs the reporting service on real local storage in a temporary directory and checks both the
 * figures and where they come from. The user's flags decide the source: company-wide users get
 * stored rollups, operations staff get production figures from the orders, sales staff get figures
 * from offers and orders, and a user without access gets empty results. The fixture hands the
 * service callbacks that count their calls, so a test can tell that a source stayed unread. Data
 * has to be written before a load, and the coroutines are run to their end with QCoro::waitFor.
 */
#include "cloud/documents/document_store.h"
#include "core/firebase/firestore_path_resolver.h"
#include "core/services/firebase_connectivity_blocked_exception.h"
#include "core/stores/local_preferences.h"
#include "core/utils/caught.h"
#include "core/utils/format_exception.h"
#include "features/offers/repositories/local_offer_repository.h"
#include "features/orders/store/local_order_repository.h"
#include "features/reporting/services/reporting_service.h"
#include "features/reporting/domain/reporting_period_resolver.h"

#include <QCoroTask>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace features;
using namespace features::reporting;
using auth::AppUser;

namespace {

// The default of noon is 15:00 at the firm's UTC+03:00, so the resolved day has the same date.
QDateTime utc(int year, int month, int day, int hour = 12)
{
    return QDateTime(QDate(year, month, day), QTime(hour, 0), Qt::UTC);
}

ReportingPeriod weekOf(int year, int month, int day)
{
    return ReportingPeriodResolver::resolve(utc(year, month, day), ReportingPeriodType::week);
}

// Keeps the order of the points, so comparisons on the result also check that a trend runs from
// oldest to newest.
QStringList keysOf(const QList<ReportingTrendPoint> &points)
{
    QStringList keys;
    for (const ReportingTrendPoint &point : points)
        keys << point.period.key;
    return keys;
}

// Whether `task` failed with an E; the failure is caught inside the task's own frame, since an
// exception must not leave QCoro::waitFor's loop.
template <class E, class T>
bool failsWith(QCoro::Task<T> task)
{
    // The outcome carries the exception as a value, so it can be thrown again here, after waitFor
    // has returned.
    const core::Caught<T> outcome = QCoro::waitFor(core::caught(std::move(task)));
    if (!outcome.error)
        return false;
    try {
        // Rethrowing lets the catch clauses sort the failure by type. Classes derived from E count
        // as E; another type ends in the second clause and gives false, as does a task that
        // succeeded.
        std::rethrow_exception(outcome.error);
    } catch (const E &) {
        return true;
    } catch (...) {
    }
    return false;
}

// Sets no role flag. The tests add the flags they need with the with... calls; used as it stands,
// this user gets empty results.
AppUser member(const QString &id)
{
    return AppUser(id, QStringLiteral("Member"), id + QStringLiteral("@a.test"));
}

// The service on a firm kept in a temporary database (the rollups) and in the device's
// preferences (the offers and orders a user sees). Every source that a test expects to stay
// unread fails the test when it is read.
class ReportingServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Comes before the repositories are created, since offers and orders are kept in these
        // preferences and must land in the temporary directory.
        core::LocalPreferences::resetInstanceForTesting(dir.filePath(QStringLiteral("prefs")));
        store.emplace(cloud::DocumentStore::openUnchecked(dir.filePath(QStringLiteral("firm.sqlite3"))));
        offers.emplace();
        orders.emplace();
    }
    void TearDown() override
    {
        // The repositories go first, so neither is left when the preferences they keep their
        // records in are reset.
        orders.reset();
        offers.reset();
        core::LocalPreferences::resetInstanceForTesting();
    }

    // Builds a service for one fixed user, copied into its callback. The other callbacks reach the
    // fixture through this, so the service must not outlive the test, while changes to blocked or
    // the counters take effect on a service that already exists.
    ReportingService service(std::optional<AppUser> user)
    {
        ReportingService::Environment environment;
        environment.currentUser = [user] { return user; };
        environment.scope = [this]() -> QCoro::Task<core::FirestorePathResolver> {
            ++scopeCalls;
            // Thrown inside the coroutine, after the call was counted, so the failure arrives when
            // the task is awaited.
            if (blocked)
                throw core::FirebaseConnectivityBlockedException();
            // The firm and module named here have to match the path in putRollup, or the service
            // would find no rollups.
            co_return core::FirestorePathResolver(*store, QStringLiteral("firm-a"), QStringLiteral("modular_tank"));
        };
        environment.offerRepository = [this]() -> offers::OfferRepository & {
            ++offerReads;
            return *offers;
        };
        environment.orderRepository = [this]() -> orders::OrderRepository & {
            ++orderReads;
            return *orders;
        };
        return ReportingService(std::move(environment));
    }

    // Stores one rollup and waits for the write, so a load that follows sees it. The id is the
    // period type and key, such as week_2025-W03.
    void putRollup(const QString &id, cloud::MapValue fields)
    {
        QCoro::waitFor(store->doc(QStringLiteral("companies/firm-a/modular_tank/root/report_rollups/") + id).set(std::move(fields)));
    }

    // Declared before the store, so it is destroyed after it: the database is closed before its
    // directory is removed.
    QTemporaryDir dir;
    std::optional<cloud::DocumentStore> store;
    std::optional<offers::LocalOfferRepository> offers;
    std::optional<orders::LocalOrderRepository> orders;
    // GoogleTest creates a new fixture object for each test, so the flag and the counters start
    // afresh without a reset in SetUp.
    bool blocked = false;
    int scopeCalls = 0;
    int offerReads = 0;
    int orderReads = 0;
};

TEST_F(ReportingServiceTest, RollupIdsAndTrendPeriodsCrossYearEnds)
{
    EXPECT_EQ(ReportingPeriodResolver::rollupDocumentId(weekOf(2025, 1, 15)), QStringLiteral("week_2025-W03"));
    const ReportingPeriod february = ReportingPeriodResolver::resolve(utc(2025, 2, 10), ReportingPeriodType::month);
    EXPECT_EQ(ReportingPeriodResolver::rollupDocumentId(february), QStringLiteral("month_2025-02"));

    // No rollup is stored, yet there are six points: a trend is the given period and the five
    // before it, whether or not they have data. The service is a temporary, which lives until
    // waitFor has returned, as both are in one full expression.
    EXPECT_EQ(keysOf(QCoro::waitFor(service(member("m").withIsManager(true)).loadTrend(weekOf(2026, 1, 1)))),
              (QStringList{"2025-W48", "2025-W49", "2025-W50", "2025-W51", "2025-W52", "2026-W01"}));
    const ReportingPeriod march = ReportingPeriodResolver::resolve(utc(2025, 3, 15), ReportingPeriodType::month);
    EXPECT_EQ(keysOf(QCoro::waitFor(service(member("m").withIsManager(true)).loadTrend(march))),
              (QStringList{"2024-10", "2024-11", "2024-12", "2025-01", "2025-02", "2025-03"}));
}

TEST_F(ReportingServiceTest, WithoutAccessNothingIsReadAndNothingIsShown)
{
    // Two ways to have no access: nobody signed in, and a signed-in user without flags.
    for (const std::optional<AppUser> &user : {std::optional<AppUser>(), std::optional<AppUser>(member("plain"))}) {
        ReportingService reporting = service(user);
        EXPECT_EQ(QCoro::waitFor(reporting.loadSummary(weekOf(2025, 1, 15))), ReportingSummary::empty());
        EXPECT_TRUE(QCoro::waitFor(reporting.loadTrend(weekOf(2025, 1, 15))).isEmpty());
    }
    // The counters only go up, so a sum of 0 means each of them is 0. Not even the scope, which
    // leads to the database, was asked for.
    EXPECT_EQ(scopeCalls + offerReads + orderReads, 0);
}

TEST_F(ReportingServiceTest, CompanyWideUsersReadTheRollupsAndAMissingOneIsEmpty)
{
    putRollup(QStringLiteral("week_2025-W03"), {{"offersCount", 4}, {"ordersApproved", 2}, {"revenueExclVatTry", 1000}});
    // Sets a single field. The rollup still has to load, with its delivered count at index 3 of
    // the trend.
    putRollup(QStringLiteral("week_2025-W01"), {{"ordersDeliveredCount", 1}});
    for (const AppUser &user : {member("m").withIsManager(true), member("v").withViewAllRecords(true)}) {
        SCOPED_TRACE(user.id().toStdString());
        ReportingService reporting = service(user);
        const ReportingSummary summary = QCoro::waitFor(reporting.loadSummary(weekOf(2025, 1, 15)));
        EXPECT_EQ(summary.offers.count, 4);
        EXPECT_EQ(summary.ordersApproved, 2);
        EXPECT_TRUE(summary.hasData);
        // 8 January lies in W02, for which nothing was stored. A missing document counts as a
        // period without data, not as an error.
        EXPECT_EQ(QCoro::waitFor(reporting.loadSummary(weekOf(2025, 1, 8))), ReportingSummary::empty());

        const QList<ReportingTrendPoint> trend = QCoro::waitFor(reporting.loadTrend(weekOf(2025, 1, 15)));
        // Fatal on a mismatch, since the points are read by index below: 3 is W01, 4 is the
        // missing W02, and 5 is the week asked for.
        ASSERT_EQ(trend.size(), 6);
        EXPECT_EQ(keysOf(trend), (QStringList{"2024-W50", "2024-W51", "2024-W52", "2025-W01", "2025-W02", "2025-W03"}));
        EXPECT_EQ(trend[3].summary.productionDelivery.deliveredCount, 1);
        EXPECT_EQ(trend[4].summary, ReportingSummary::empty());
        EXPECT_EQ(trend[5].summary, summary);
    }
    // The rollups are the only source on this path.
    EXPECT_EQ(offerReads + orderReads, 0);
}

TEST_F(ReportingServiceTest, ABadRollupFailsTheWholeTrendAndABlockedBackEndFailsBeforeAnyRead)
{
    putRollup(QStringLiteral("week_2025-W03"), {{"offersCount", 4}});
    // Text where a number belongs. W01 is one of the six weeks ending in W03, so the trend meets
    // this document although the week asked for is well formed.
    putRollup(QStringLiteral("week_2025-W01"), {{"ordersApproved", QStringLiteral("two")}});
    ReportingService reporting = service(member("m").withIsManager(true));
    // A malformed document is not treated like a missing one: it gives an error instead of an
    // empty point, so wrong data can't pass for a quiet week.
    EXPECT_TRUE(failsWith<core::FormatException>(reporting.loadTrend(weekOf(2025, 1, 15))));
    EXPECT_TRUE(failsWith<core::FormatException>(reporting.loadSummary(weekOf(2025, 1, 1))));

    // The scope callback reads the flag at each call, so the service built above is affected too.
    // The rollups are still stored, but the exception comes before they can be reached.
    blocked = true;
    EXPECT_TRUE(failsWith<core::FirebaseConnectivityBlockedException>(reporting.loadSummary(weekOf(2025, 1, 15))));
    EXPECT_TRUE(failsWith<core::FirebaseConnectivityBlockedException>(reporting.loadTrend(weekOf(2025, 1, 15))));
}

// One offer and one order, both created by the same quoter, are summed for two kinds of staff. The
// offer has volume 10 and quantity 2, so its total is 20 m³. The order names it as its source,
// which makes it a converted offer.
TEST_F(ReportingServiceTest, OperationsStaffCountProductionFromOrdersAndSalesStaffTheirOwnRecords)
{
    const AppUser quoter = member("quoter").withCreateQuotes(true);
    offers::Offer offer;
    offer.id = QStringLiteral("offer-1");
    offer.offerNumber = QStringLiteral("1A");
    offer.date = utc(2025, 1, 14);
    offer.volume = 10;
    offer.quantity = 2;
    offer.createdByUserId = quoter.id();
    QCoro::waitFor(offers->saveOffer(offer));
    orders::Order order;
    order.id = QStringLiteral("order-1");
    order.sourceOfferId = offer.id;
    order.createdAt = cloud::Timestamp::fromDateTime(utc(2025, 1, 15));
    order.createdByUserId = quoter.id();
    order.volume = 10;
    order.status = orders::OrderStatus::approved;
    // Two stages are planned and only the first is completed, dated 15 January and so inside the
    // week. The order is expected to count as produced with shipping still open.
    order.productionStageSnapshot = {QStringLiteral("cut"), QStringLiteral("ship")};
    order.completedProductionStages = {orders::OrderProductionStageEntry{QStringLiteral("cut"), order.createdAt, std::nullopt, std::nullopt,
                                                                        std::nullopt}};
    QCoro::waitFor(orders->saveOrder(order));
    const ReportingPeriod week = weekOf(2025, 1, 15);

    // Sales staff: offers and orders they see, once per call however many periods.
    ReportingService sales = service(quoter);
    const ReportingSummary scoped = QCoro::waitFor(sales.loadSummary(week));
    EXPECT_EQ(scoped.offers.count, 1);
    EXPECT_EQ(scoped.offers.totalVolumeM3, 20.0);
    EXPECT_EQ(scoped.orders.count, 1);
    EXPECT_EQ(scoped.offersConverted, 1);
    EXPECT_EQ(scoped.productionDelivery.producedCount, 1);
    // The summary above has already read both repositories, so the counters are cleared to measure
    // the trend alone.
    offerReads = orderReads = 0;
    const QList<ReportingTrendPoint> salesTrend = QCoro::waitFor(sales.loadTrend(week));
    EXPECT_EQ(salesTrend.last().summary, scoped);
    EXPECT_EQ(salesTrend.first().summary, ReportingSummary::empty());
    // One read serves all six periods, which also means that every point comes from the same
    // records.
    EXPECT_EQ(offerReads, 1);
    EXPECT_EQ(orderReads, 1);

    // Operations staff, even with a sales flag: production and delivery alone, offers unread.
    offerReads = orderReads = 0;
    // The approval flag wins over the quoting flag. This user created neither record, yet the
    // order is counted, so the production figures are not limited to one's own orders.
    ReportingService operations = service(member("ops").withApproveOrders(true).withCreateQuotes(true));
    const ReportingSummary ops = QCoro::waitFor(operations.loadSummary(week));
    EXPECT_EQ(ops.productionDelivery.producedCount, 1);
    EXPECT_EQ(ops.offers.count, 0);
    EXPECT_EQ(ops.orders.count, 0);
    EXPECT_EQ(ops.offersConverted, 0);
    // Production alone is enough for a summary to count as having data.
    EXPECT_TRUE(ops.hasData);
    const QList<ReportingTrendPoint> opsTrend = QCoro::waitFor(operations.loadTrend(week));
    EXPECT_EQ(opsTrend.last().summary, ops);
    EXPECT_EQ(offerReads, 0);
    // One read for the summary and one for the trend.
    EXPECT_EQ(orderReads, 2);
    // Not reset anywhere in this test, so it covers the sales calls as well: neither kind of staff
    // touches the rollups.
    EXPECT_EQ(scopeCalls, 0);
}

TEST_F(ReportingServiceTest, TheUserIsReadAtEveryCall)
{
    putRollup(QStringLiteral("week_2025-W03"), {{"offersCount", 4}});
    std::optional<AppUser> current = member("m").withIsManager(true);
    // Built by hand because service() fixes its user for good. The offer and order callbacks stay
    // unset, as neither a manager nor an absent user needs them.
    ReportingService::Environment environment;
    // Captured by reference, so the reset below changes what the existing service sees. The
    // variable is declared before the service and therefore outlives it.
    environment.currentUser = [&current] { return current; };
    environment.scope = [this]() -> QCoro::Task<core::FirestorePathResolver> {
        co_return core::FirestorePathResolver(*store, QStringLiteral("firm-a"), QStringLiteral("modular_tank"));
    };
    const ReportingService reporting(environment);
    EXPECT_EQ(QCoro::waitFor(reporting.loadSummary(weekOf(2025, 1, 15))).offers.count, 4);
    current.reset();
    // The rollup is still stored, so an empty summary can only come from the missing user. Had the
    // service kept the manager from the first call, the count would again be 4.
    EXPECT_EQ(QCoro::waitFor(reporting.loadSummary(weekOf(2025, 1, 15))), ReportingSummary::empty());
}

} // namespace
