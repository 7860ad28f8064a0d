/*
 * Drives the controller without a server: scripted stores count the watches it starts and let a
 * test deliver lists and failures by hand, and a manual clock fires its timers. The tests cover
 * restarting after a failure, choosing periods and days, what a user may see and open, and
 * planning several days at once. The environment reads user and firm from the fixture at every
 * call, so a test can change the user while the controller runs. The last test uses device stores
 * instead, because there the saved order matters.
 */
#include "core/stores/local_preferences.h"
#include "features/reporting/domain/reporting_period_resolver.h"
#include "tests/features/assembly_plan/assembly_plan_controller_fixture.h"

#include <QTemporaryDir>

namespace assemblyplantest {
namespace {

// The orders watch as the test drives it: every start is counted, and the test delivers lists and
// failures through the callbacks of the latest one.
class ScriptedPlanOrders : public LocalOrderRepository {
public:
    OrderWatch watchOrdersForAssemblyPlan(std::optional<AppUser>, OrdersCallback onOrders, ErrorCallback onError) override
    {
        ++starts;
        // The parameters hide the members of the same name, hence `this->`. A later start replaces
        // the callbacks of the earlier one.
        this->onOrders = std::move(onOrders);
        this->onError = std::move(onError);
        // Stopping this watch does nothing, so a test can still send failures after the controller
        // has given it up.
        return OrderWatch([] {}, std::make_shared<bool>(true));
    }
    // Runs the controller's error handling at once, inside this call. A watch must have been
    // started before, or there is no callback to run.
    void fail(const QString &code) { onError(std::make_exception_ptr(cloud::BackEndException(QStringLiteral("test"), code, code)), true); }

    int starts = 0;
    OrdersCallback onOrders;
    ErrorCallback onError;
};

class ScriptedReservations : public LocalAssemblyReservationRepository {
public:
    features::assembly_plan::ReservationWatch watchReservationsInRange(QString startKey, QString endKey, ReservationsCallback,
                                                                      ErrorCallback onError) override
    {
        // Kept as "start/end", one entry per start, so the size of the list is the number of
        // starts. The list callback is dropped: no placeholders are ever delivered here.
        ranges << startKey + QLatin1Char('/') + endKey;
        this->onError = std::move(onError);
        return features::assembly_plan::ReservationWatch([] {}, std::make_shared<bool>(true));
    }
    void fail(const QString &code) { onError(std::make_exception_ptr(cloud::BackEndException(QStringLiteral("test"), code, code)), true); }

    QStringList ranges;
    ErrorCallback onError;
};

class AssemblyPlanControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Preferences go to a fresh temporary directory, so no stored setting from elsewhere can
        // affect the controller.
        LocalPreferences::resetInstanceForTesting(dir.filePath(QStringLiteral("prefs")));
        clock = installPlanClock();
        AssemblyPlanController::Environment environment;
        environment.currentUser = [this] { return user; };
        environment.companyId = [this] { return companyId; };
        environment.ownerId = [](const std::optional<AppUser> &u) { return u ? std::optional<QString>(u->id()) : std::nullopt; };
        environment.orderStore = [this]() -> OrderRepository & { return orders; };
        environment.reservationStore = [this]() -> features::assembly_plan::AssemblyReservationRepository & { return reservations; };
        plan = std::make_unique<AssemblyPlanController>(environment);
    }
    void TearDown() override
    {
        plan.reset();
        AppClock::setInstanceForTesting(nullptr);
    }

    QTemporaryDir dir;
    std::shared_ptr<ManualClock> clock;
    std::optional<AppUser> user = AppUser(QStringLiteral("u1"), QStringLiteral("Root"), QStringLiteral("root@example.com")).withIsRoot(true);
    QString companyId = QStringLiteral("firm");
    ScriptedPlanOrders orders;
    ScriptedReservations reservations;
    // Declared after the stores its environment refers to, so it is also destroyed before them.
    std::unique_ptr<AssemblyPlanController> plan;
};

TEST_F(AssemblyPlanControllerTest, APassingWatchFailureRestartsOnceAfterHalfASecondAndARefusalStopsUntilTheScreenOpensAgain)
{
    plan->startWatching();
    ASSERT_EQ(orders.starts, 1);
    orders.onOrders({});
    // Loading ends with the first list of orders, although the placeholders have delivered
    // nothing.
    EXPECT_FALSE(plan->isLoading());

    // "unavailable", and more failures while the restart waits: one restart, 500 ms later.
    orders.fail(QStringLiteral("unavailable"));
    orders.fail(QStringLiteral("unavailable"));
    reservations.fail(QStringLiteral("unavailable"));
    EXPECT_FALSE(plan->isWatching());
    // One millisecond short of the delay nothing may start; the next one completes the 500.
    clock->advance(std::chrono::milliseconds(499));
    EXPECT_EQ(orders.starts, 1);
    clock->advance(std::chrono::milliseconds(1));
    EXPECT_EQ(orders.starts, 2);
    EXPECT_TRUE(plan->isLoading());
    // Had the three failures each set a timer of their own, further starts would show up in this
    // stretch.
    clock->advance(std::chrono::milliseconds(5000));
    EXPECT_EQ(orders.starts, 2);
    EXPECT_TRUE(plan->isWatching());

    // "permission-denied": nothing restarts by itself.
    orders.fail(QStringLiteral("permission-denied"));
    clock->advance(std::chrono::milliseconds(5000));
    EXPECT_EQ(orders.starts, 2);
    EXPECT_FALSE(plan->isWatching());
    EXPECT_FALSE(plan->isLoading());
    plan->startWatching();
    EXPECT_EQ(orders.starts, 3);
    // The same user and firm again: the running watches are kept.
    plan->startWatching();
    EXPECT_EQ(orders.starts, 3);

    // Signed out while a restart waits: it finds nobody and starts nothing.
    orders.fail(QStringLiteral("unavailable"));
    // The user is looked up when the timer fires and not when it was set, so signing out in
    // between is enough to stop the restart.
    user.reset();
    clock->advance(std::chrono::milliseconds(500));
    EXPECT_EQ(orders.starts, 3);
}

TEST_F(AssemblyPlanControllerTest, AReservationWatchFailureRetriesItsOwnRangeAfterHalfASecond)
{
    plan->goToCurrentPeriod();
    plan->startWatching();
    ASSERT_EQ(reservations.ranges, (QStringList{QStringLiteral("2024-05-01/2024-05-31")}));
    reservations.fail(QStringLiteral("deadline-exceeded"));
    clock->advance(std::chrono::milliseconds(500));
    EXPECT_EQ(reservations.ranges.size(), 2);
    // Only the failed watch is started again; the orders watch keeps running.
    EXPECT_EQ(orders.starts, 1);
    reservations.fail(QStringLiteral("unauthenticated"));
    clock->advance(std::chrono::milliseconds(500));
    EXPECT_EQ(reservations.ranges.size(), 2);
    // One stopped list is enough for this to be false, even though the orders watch never failed.
    EXPECT_FALSE(plan->isWatching());
}

TEST_F(AssemblyPlanControllerTest, SwitchingPeriodsSelectsTodayInTheCurrentPeriodAndTheFirstDayElsewhere)
{
    // On first read: the month of now, today selected.
    EXPECT_EQ(plan->periodType(), ReportingPeriodType::month);
    EXPECT_EQ(plan->activePeriod().key, QStringLiteral("2024-05"));
    EXPECT_EQ(plan->selectedDateKey(), QStringLiteral("2024-05-07"));

    int changes = 0;
    QObject::connect(plan.get(), &AssemblyPlanController::changed, [&changes] { ++changes; });
    plan->setPeriodType(ReportingPeriodType::month);
    EXPECT_EQ(changes, 0);

    plan->setPeriodType(ReportingPeriodType::week);
    // Week 19 runs from Monday 6 to Sunday 12 May and contains today, so the 7th stays selected.
    // Week 20 starts on the 13th and week 18 on 29 April, which are the first days selected there.
    EXPECT_EQ(plan->activePeriod().key, QStringLiteral("2024-W19"));
    EXPECT_EQ(plan->selectedDateKey(), QStringLiteral("2024-05-07"));
    EXPECT_EQ(plan->dayGroups().size(), 7);
    plan->goToNextPeriod();
    EXPECT_EQ(plan->activePeriod().key, QStringLiteral("2024-W20"));
    EXPECT_EQ(plan->selectedDateKey(), QStringLiteral("2024-05-13"));
    plan->goToCurrentPeriod();
    EXPECT_EQ(plan->selectedDateKey(), QStringLiteral("2024-05-07"));
    plan->goToPreviousPeriod();
    EXPECT_EQ(plan->selectedDateKey(), QStringLiteral("2024-04-29"));

    // Only a day of the shown period may be selected.
    plan->selectDateKey(QStringLiteral("2024-05-03"));
    EXPECT_EQ(plan->selectedDateKey(), QStringLiteral("2024-05-03"));
    // The shown week ends on 5 May, so the 20th is ignored and the 3rd stays selected.
    plan->selectDateKey(QStringLiteral("2024-05-20"));
    EXPECT_EQ(plan->selectedDateKey(), QStringLiteral("2024-05-03"));

    // Reset empties the lists and selects today, keeping the period.
    plan->reset();
    EXPECT_EQ(plan->activePeriod().key, QStringLiteral("2024-W18"));
    // Today lies outside week 18, which is still the period: `reset` is not bound by the limit
    // that `selectDateKey` applies.
    EXPECT_EQ(plan->selectedDateKey(), QStringLiteral("2024-05-07"));
    EXPECT_TRUE(plan->dayGroups().isEmpty());
}

TEST_F(AssemblyPlanControllerTest, TheOrdersWatchShowsOnlyWhatTheSignedInUserMaySee)
{
    user = AppUser(QStringLiteral("clerk"), QStringLiteral("Clerk"), QStringLiteral("clerk@example.com"));
    plan->goToCurrentPeriod();
    plan->startWatching();
    // The store delivers both orders, so it is the controller that leaves out the one the clerk
    // neither made nor planned.
    orders.onOrders({plannedOrder(QStringLiteral("mine"), {QStringLiteral("2024-05-07")}, at(1), QStringLiteral("clerk")),
                     plannedOrder(QStringLiteral("theirs"), {QStringLiteral("2024-05-07")}, at(2), QStringLiteral("boss"))});
    EXPECT_EQ(orderIds(plan->orders()), QStringList{QStringLiteral("mine")});
    EXPECT_EQ(dayIds(*plan, QStringLiteral("2024-05-07")), QStringList{QStringLiteral("mine")});
}

TEST_F(AssemblyPlanControllerTest, TheOrderScreenOpensThroughTheApplicationsHookForWhoMaySeeTheOrderAndItsSavesReachThePlan)
{
    QStringList opened;
    AssemblyPlanController::setOrderDetailOpener(
        [&opened](QWidget *, Order order, std::function<void(const Order &)> onOrderUpdated) -> QCoro::Task<void> {
            opened << order.id;
            order.customerTitle = QStringLiteral("Renamed");
            // Passes on a changed copy, as a save on the order screen would. The plan has to take
            // it over directly, since no watch delivers it.
            onOrderUpdated(order);
            co_return;
        });
    plan->goToCurrentPeriod();
    plan->startWatching();
    const Order mine = plannedOrder(QStringLiteral("mine"), {QStringLiteral("2024-05-07")}, at(1), QStringLiteral("u1"));
    orders.onOrders({mine});

    // Wraps the task, which has no result, in one that returns a value for `valueOf`. Controller
    // and order are parameters and not captures, so they belong to the coroutine itself.
    valueOf([](AssemblyPlanController &c, Order o) -> QCoro::Task<bool> {
        QCoro::Task<void> showing = c.openOrderDetail(nullptr, std::move(o));
        co_await std::move(showing);
        co_return true;
    }(*plan, mine));
    EXPECT_EQ(opened, QStringList{QStringLiteral("mine")});
    EXPECT_EQ(plan->orders().first().customerTitle, QStringLiteral("Renamed"));

    // Someone who may not see the order gets no screen.
    user = AppUser(QStringLiteral("stranger"), QStringLiteral("Stranger"), QStringLiteral("s@example.com"));
    valueOf([](AssemblyPlanController &c, Order o) -> QCoro::Task<bool> {
        QCoro::Task<void> showing = c.openOrderDetail(nullptr, std::move(o));
        co_await std::move(showing);
        co_return true;
    }(*plan, mine));
    EXPECT_EQ(opened.size(), 1);
    // The hook is static and outlives this controller, while the lambda refers to the local
    // `opened`; it has to be cleared before the test returns.
    AssemblyPlanController::setOrderDetailOpener({});
}

TEST_F(AssemblyPlanControllerTest, SeveralPickedDaysKeepTheOrdersPlaceAndTooManyKeepItsDays)
{
    LocalOrderRepository deviceOrders;
    LocalAssemblyReservationRepository deviceReservations;
    AssemblyPlanController::Environment environment = plan->environment();
    environment.orderStore = [&deviceOrders]() -> OrderRepository & { return deviceOrders; };
    environment.reservationStore = [&deviceReservations]() -> features::assembly_plan::AssemblyReservationRepository & {
        return deviceReservations;
    };
    AssemblyPlanController local(environment);
    const Order order = plannedOrder(QStringLiteral("o"), {QStringLiteral("2024-05-07")}, at(7), QStringLiteral("u1"));
    deviceOrders.store(order);

    EXPECT_TRUE(valueOf(AssemblyPlanPlacementOps::setOrderAssemblyOccupancy(
        local, order, {QStringLiteral("2024-05-07"), QStringLiteral("2024-05-08")})));
    Order stored = deviceOrders.cachedOrders().first();
    EXPECT_EQ(OrderAssemblyOccupancy::dateKeys(stored), (QStringList{QStringLiteral("2024-05-07"), QStringLiteral("2024-05-08")}));
    // Adding a day keeps the order's place, but the planning stamp is renewed.
    EXPECT_EQ(stored.assemblyPlanSortAt, at(7));
    EXPECT_EQ(stored.plannedAssemblyDateAssignedAt, planNow());

    clock->advance(std::chrono::milliseconds(1000));
    QStringList fifteen;
    // Gives the 10th to the 24th, fifteen days. Starting at 10 keeps every key at two digits
    // without padding.
    for (int day = 10; day < 25; ++day)
        fifteen << QStringLiteral("2024-05-%1").arg(day);
    // Too many days are no refusal: the call succeeds and the order is saved with its former two
    // days. The stamp a second later shows that a write did take place.
    EXPECT_TRUE(valueOf(AssemblyPlanPlacementOps::setOrderAssemblyOccupancy(local, stored, fifteen)));
    const Order kept = deviceOrders.cachedOrders().first();
    EXPECT_EQ(OrderAssemblyOccupancy::dateKeys(kept), OrderAssemblyOccupancy::dateKeys(stored));
    EXPECT_EQ(kept.plannedAssemblyDateAssignedAt, planNow(1000));
    EXPECT_FALSE(local.isBusy());
}

} // namespace
} // namespace assemblyplantest
