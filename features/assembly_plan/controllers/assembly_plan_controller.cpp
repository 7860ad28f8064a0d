/*
 * Keeps the plan's state in step with two live watches and rebuilds the day groups from both lists
 * after every accepted delivery. startWatching binds the watches to a scope key of company and
 * user. The orders watch takes no period, while the reservations watch covers the shown period's
 * days and is replaced when the period changes. Callbacks carry the generation their watch started
 * with and do nothing once the counter has moved on. A failed watch starts again after a short
 * delay, unless the back end refused the user.
 */
#include "features/assembly_plan/controllers/assembly_plan_controller.h"

#include "cloud/back_end_exception.h"
#include "core/firebase/company_context.h"
#include "core/startup/app_repository_registry.h"
#include "core/utils/app_clock.h"
#include "core/utils/detached_task.h"
#include "core/utils/error_description.h"
#include "features/assembly_plan/repositories/assembly_reservation_repository.h"
#include "features/assembly_plan/services/assembly_plan_service.h"
#include "features/assembly_plan/utils/assembly_plan_grouping.h"
#include "features/assembly_plan/utils/assembly_plan_policy.h"
#include "features/auth/controllers/auth_controller.h"
#include "features/offers/domain/offer_visibility.h"
#include "features/orders/store/order_repository.h"
#include "features/orders/domain/rules/assembly_plan_date_codec.h"
#include "features/orders/domain/rules/order_visibility.h"
#include "features/reporting/domain/reporting_period_resolver.h"

#include <QDebug>

#include <chrono>
#include <utility>
#include "core/startup/hook_audit.h"

namespace features::assembly_plan {

namespace {

// How long a watch that failed for a passing reason waits before it starts again.
constexpr std::chrono::milliseconds kWatchRestartDelay{500};

std::unique_ptr<AssemblyPlanController> &planSlot()
{
    static std::unique_ptr<AssemblyPlanController> controller;
    return controller;
}

// Kept outside the controller, so an installed opener outlives resetInstanceForTesting and may be
// set before the first instance().
AssemblyPlanController::OrderDetailOpener &openerSlot()
{
    static AssemblyPlanController::OrderDetailOpener opener;
    return opener;
}

const core::HookAudit::Registration assemblyPlanOpenerAudit("AssemblyPlanController", [](core::HookAudit::Sheet &sheet) {
    sheet.hook("orderDetailOpener", openerSlot());
});

// Epoch milliseconds do not depend on the QDateTime's time zone, so local and UTC values of one
// instant give the same timestamp.
cloud::Timestamp timestampOf(const QDateTime &instant)
{
    return cloud::Timestamp::fromMillisecondsSinceEpoch(instant.toMSecsSinceEpoch());
}

// The day keys of whichever period is passed, a month as well as a week, despite the name of the
// service's method.
QStringList periodDays(const reporting::ReportingPeriod &period)
{
    return AssemblyPlanService::weekDateKeys(timestampOf(period.start), timestampOf(period.end));
}

void logWatchFailure(const char *prefix, std::exception_ptr error)
{
    // C++ keeps no stack trace with an exception; the line break stays so the log reads as
    // every other watch failure.
    qDebug().noquote() << QString::fromLatin1(prefix) + core::describeError(error) + QLatin1Char('\n');
}

} // namespace

AssemblyPlanController::Environment AssemblyPlanController::Environment::application()
{
    // The lambdas look things up when called, not here, so an environment built before sign-in
    // sees the user and company that come later.
    Environment environment;
    environment.currentUser = [] { return auth::AuthController::instance().currentUser(); };
    environment.companyId = [] {
        const CompanyContext &context = CompanyContext::instance();
        return context.isResolved() ? context.companyId() : QString();
    };
    environment.ownerId = [](const std::optional<auth::AppUser> &user) { return offers::OfferOwnerIdentity::currentOwnerId(user); };
    environment.orderStore = []() -> orders::OrderRepository & { return core::AppRepositoryRegistry::orderRepository(); };
    environment.reservationStore = []() -> AssemblyReservationRepository & {
        return core::AppRepositoryRegistry::assemblyReservationRepository();
    };
    environment.orderDetail = [] { return orders::OrderDetailController::Environment::application(); };
    return environment;
}

AssemblyPlanController &AssemblyPlanController::instance()
{
    if (!planSlot())
        planSlot() = std::make_unique<AssemblyPlanController>();
    return *planSlot();
}

void AssemblyPlanController::resetInstanceForTesting()
{
    // Destroying the controller cancels its watches; delayed restarts still waiting find alive_
    // false and end.
    planSlot().reset();
}

void AssemblyPlanController::setOrderDetailOpener(OrderDetailOpener opener)
{
    openerSlot() = std::move(opener);
}

AssemblyPlanController::AssemblyPlanController(Environment environment, QObject *parent)
    : QObject(parent)
    , environment_(std::move(environment))
{
}

// Copies of alive_ live on in delayed restarts and in the order screen's callback, which test it
// before they touch the controller. The watch callbacks hold a bare `this` and test only the
// generation, so their subscriptions have to be cancelled here.
AssemblyPlanController::~AssemblyPlanController()
{
    *alive_ = false;
    if (ordersSubscription_)
        ordersSubscription_->cancel();
    if (reservationsSubscription_)
        reservationsSubscription_->cancel();
}

// ---- cells ------------------------------------------------------------------------------------

cloud::Timestamp AssemblyPlanController::now() const
{
    // Integer division drops the part below a millisecond: 1,999 microseconds become 1
    // millisecond.
    return cloud::Timestamp::fromMillisecondsSinceEpoch(core::AppClock::instance().nowMicroseconds() / 1000);
}

QString AssemblyPlanController::todayDateKey() const
{
    return orders::AssemblyPlanDateCodec::dateKeyFromUtc(now());
}

const reporting::ReportingPeriod &AssemblyPlanController::activePeriod() const
{
    // Resolved once and then kept: the period does not move on by itself when the clock passes its
    // end, only through the navigation methods or a new period type.
    if (!activePeriod_)
        activePeriod_ = reporting::ReportingPeriodResolver::resolve(now(), periodType_);
    return *activePeriod_;
}

const QString &AssemblyPlanController::selectedDateKey() const
{
    // Filled in by a read, so no `changed` is sent; a redraw that reads this cell cannot set off
    // another one.
    if (!selectedDateKey_)
        selectedDateKey_ = todayDateKey();
    return *selectedDateKey_;
}

void AssemblyPlanController::setOrders(QList<orders::Order> orders)
{
    // A watch may deliver the same list again; returning here spares the screens a redraw.
    if (orders_ == orders)
        return;
    orders_ = std::move(orders);
    unreadableDays_.note(orders_);
    Q_EMIT changed();
}

void AssemblyPlanController::setReservations(QList<AssemblyReservation> reservations)
{
    if (reservations_ == reservations)
        return;
    reservations_ = std::move(reservations);
    Q_EMIT changed();
}

void AssemblyPlanController::setBusy(bool busy)
{
    if (busy_ == busy)
        return;
    busy_ = busy;
    Q_EMIT changed();
}

void AssemblyPlanController::setLoading(bool loading)
{
    if (loading_ == loading)
        return;
    loading_ = loading;
    Q_EMIT changed();
}

void AssemblyPlanController::setSelectedDateKey(QString key)
{
    // An unset selection differs from every key, so the first call stores its key and signals.
    if (selectedDateKey_ == key)
        return;
    selectedDateKey_ = std::move(key);
    Q_EMIT changed();
}

QList<orders::Order> AssemblyPlanController::visibleOrders(const QList<orders::Order> &orders) const
{
    // Without a user nothing is visible; the unfiltered list is not passed on.
    const std::optional<auth::AppUser> user = environment_.currentUser();
    if (!user)
        return {};
    return orders::OrderVisibility::filterForViewer(orders, *user);
}

// Puts an order saved on its own screen into the list without waiting for the watch. An order
// whose id is not in the list is ignored, not added.
void AssemblyPlanController::replaceOrder(const orders::Order &order)
{
    // Edited as a copy, because setOrders compares the new list with orders_ to decide whether to
    // signal.
    QList<orders::Order> copy = orders_;
    for (orders::Order &entry : copy) {
        if (entry.id == order.id) {
            entry = order;
            // Filtered again, since the saved change may have taken the order out of the user's
            // sight.
            setOrders(visibleOrders(copy));
            rebuildGroups();
            return;
        }
    }
}

// Must run after any change of orders, reservations or period, as dayGroups_ is not derived on
// read. It signals even when the groups come out equal, and signals again if the selected day has
// to move.
void AssemblyPlanController::rebuildGroups()
{
    dayGroups_ = AssemblyPlanGrouping::buildWeekGroups(activePeriod(), orders_, reservations_);
    Q_EMIT changed();
    ensureSelectedDateInPeriod();
}

// Picks today when the period holds it, otherwise the period's first day. With today 14 March, the
// month of March selects the 14th and the month of April selects 1 April. An empty period leaves
// the selection alone.
void AssemblyPlanController::syncSelectedDateToActivePeriod()
{
    const QStringList days = periodDays(activePeriod());
    const QString today = todayDateKey();
    if (days.contains(today))
        setSelectedDateKey(today);
    else if (!days.isEmpty())
        setSelectedDateKey(days.first());
}

// Leaves a day the user picked alone while it is still in the period, so a live delivery does not
// throw the selection back to today.
void AssemblyPlanController::ensureSelectedDateInPeriod()
{
    if (!periodDays(activePeriod()).contains(selectedDateKey()))
        syncSelectedDateToActivePeriod();
}

// Callers store the new activePeriod_ first, since every step here reads it. The orders watch
// keeps running; the closing rebuild gives the new days their orders without waiting for the new
// range's reservations.
void AssemblyPlanController::periodChanged()
{
    Q_EMIT changed();
    syncSelectedDateToActivePeriod();
    restartReservationWatch();
    rebuildGroups();
}

// ---- period -----------------------------------------------------------------------------------

void AssemblyPlanController::goToCurrentPeriod()
{
    activePeriod_ = reporting::ReportingPeriodResolver::resolve(now(), periodType_);
    periodChanged();
}

void AssemblyPlanController::goToNextPeriod()
{
    activePeriod_ = reporting::ReportingPeriodResolver::next(activePeriod());
    periodChanged();
}

void AssemblyPlanController::goToPreviousPeriod()
{
    activePeriod_ = reporting::ReportingPeriodResolver::previous(activePeriod());
    periodChanged();
}

void AssemblyPlanController::setPeriodType(reporting::ReportingPeriodType type)
{
    if (periodType_ == type)
        return;
    periodType_ = type;
    // Resolved around now, not around the period shown before: changing the type while looking at
    // a past month leads back to the present.
    activePeriod_ = reporting::ReportingPeriodResolver::resolve(now(), type);
    periodChanged();
}

void AssemblyPlanController::selectDateKey(const QString &dateKey)
{
    if (dateKey == selectedDateKey() || !periodDays(activePeriod()).contains(dateKey))
        return;
    setSelectedDateKey(dateKey);
}

// The order is taken by value because the coroutine may be suspended for as long as the screen is
// open.
QCoro::Task<void> AssemblyPlanController::openOrderDetail(QWidget *context, orders::Order order)
{
    if (!AssemblyPlanPolicy::canOpenOrderDetail(order, environment_.currentUser()))
        co_return;
    // A copy, so the function object stays alive while its task runs, even if another opener is
    // installed meanwhile.
    const OrderDetailOpener opener = openerSlot();
    if (!opener)
        co_return;
    std::shared_ptr<bool> alive = alive_;
    // The screen can outlive the controller, so alive is tested before `this` is used.
    QCoro::Task<void> showing = opener(context, std::move(order), [this, alive](const orders::Order &updated) {
        if (*alive)
            replaceOrder(updated);
    });
    co_await std::move(showing);
}

// ---- watching ---------------------------------------------------------------------------------

std::optional<QString> AssemblyPlanController::scopeKey() const
{
    const std::optional<auth::AppUser> user = environment_.currentUser();
    const QString companyId = environment_.companyId();
    if (!user || companyId.isEmpty())
        return std::nullopt;
    // Company "c1" and user "u7" give "c1:u7"; a change of either makes startWatching begin anew.
    return companyId + QLatin1Char(':') + user->id();
}

bool AssemblyPlanController::shouldRestartWatch(std::exception_ptr error) const
{
    if (!environment_.currentUser() || environment_.companyId().isEmpty())
        return false;
    // Rethrowing is the way to read the type behind an exception_ptr. A refusal for missing
    // permission or sign-in would only repeat, so it ends the watch; other failures count as
    // passing.
    try {
        std::rethrow_exception(error);
    } catch (const cloud::BackEndException &failure) {
        return failure.code() != QLatin1String("permission-denied") && failure.code() != QLatin1String("unauthenticated");
    } catch (...) {
        return true;
    }
}

void AssemblyPlanController::reset()
{
    // Raised before the cancels, so that a delivery arriving during or after them is dropped
    // instead of refilling the emptied state.
    ++ordersGeneration_;
    ++reservationsGeneration_;
    if (ordersSubscription_) {
        ordersSubscription_->cancel();
        ordersSubscription_.reset();
    }
    if (reservationsSubscription_) {
        reservationsSubscription_->cancel();
        reservationsSubscription_.reset();
    }
    activeScopeKey_.reset();
    ordersRestartScheduled_ = false;
    setLoading(false);
    setOrders({});
    setReservations({});
    if (!dayGroups_.isEmpty()) {
        dayGroups_.clear();
        Q_EMIT changed();
    }
    // Today may lie outside the period, which is kept; the next rebuildGroups moves the selection
    // back into it.
    setSelectedDateKey(todayDateKey());
}

void AssemblyPlanController::startWatching()
{
    const std::optional<QString> key = scopeKey();
    if (!key) {
        reset();
        return;
    }
    // Both subscriptions are checked as well as the key: a watch that failed has dropped its own,
    // and then both are started afresh.
    if (key == activeScopeKey_ && ordersSubscription_ && reservationsSubscription_)
        return;
    reset();
    activeScopeKey_ = key;
    setLoading(true);

    const int generation = ++ordersGeneration_;
    ordersSubscription_ = environment_.orderStore().watchOrdersForAssemblyPlan(
        environment_.currentUser(),
        [this, generation](const QList<orders::Order> &orders) {
            if (generation != ordersGeneration_)
                return;
            ++ordersDeliveries_;
            setOrders(visibleOrders(orders));
            rebuildGroups();
            setLoading(false);
        },
        [this, generation](std::exception_ptr error, bool) {
            if (generation != ordersGeneration_)
                return;
            // The failed watch's later callbacks no longer match and are ignored.
            ++ordersGeneration_;
            logWatchFailure("Assembly plan orders watch failed: ", error);
            setLoading(false);
            if (ordersSubscription_) {
                ordersSubscription_->cancel();
                ordersSubscription_.reset();
            }
            // Either branch clears the scope key, so isWatching turns false and a later
            // startWatching does not return early.
            if (shouldRestartWatch(error))
                scheduleOrdersWatchRestart();
            else
                activeScopeKey_.reset();
        });
    // Needs activeScopeKey_, set above; without it no reservations watch is started.
    restartReservationWatch();
}

void AssemblyPlanController::scheduleOrdersWatchRestart()
{
    if (ordersRestartScheduled_)
        return;
    ordersRestartScheduled_ = true;
    activeScopeKey_.reset();
    // Controller and flag are parameters, not captures: a coroutine's parameters are copied into
    // its frame, while captures would die with this temporary lambda at its first suspension.
    DetachedTask::start([](AssemblyPlanController *controller, std::shared_ptr<bool> alive) -> QCoro::Task<void> {
        QCoro::Task<void> waiting = core::AppClock::instance().delay(kWatchRestartDelay);
        co_await std::move(waiting);
        if (!*alive)
            co_return;
        controller->ordersRestartScheduled_ = false;
        if (controller->scopeKey())
            controller->startWatching();
    }(this, alive_));
}

void AssemblyPlanController::scheduleReservationWatchRestart()
{
    // The generation is taken now and compared after the wait. If a failure raised it to 5 and a
    // period change then makes it 6, this task ends and leaves the newer watch alone.
    DetachedTask::start(
        [](AssemblyPlanController *controller, std::shared_ptr<bool> alive, int generation) -> QCoro::Task<void> {
            QCoro::Task<void> waiting = core::AppClock::instance().delay(kWatchRestartDelay);
            co_await std::move(waiting);
            // A newer watch (another period, another session) took over meanwhile.
            if (!*alive || generation != controller->reservationsGeneration_)
                co_return;
            // No key means the orders watch has failed or the session ended; startWatching then
            // brings back both lists.
            if (controller->activeScopeKey_)
                controller->restartReservationWatch();
        }(this, alive_, reservationsGeneration_));
}

void AssemblyPlanController::restartReservationWatch()
{
    // Raised even when no new watch follows, which also invalidates a delayed restart still
    // waiting.
    const int generation = ++reservationsGeneration_;
    if (reservationsSubscription_) {
        reservationsSubscription_->cancel();
        reservationsSubscription_.reset();
    }
    if (!activeScopeKey_)
        return;
    const reporting::ReportingPeriod &period = activePeriod();
    const QPair<QString, QString> range = AssemblyPlanService::weekRange(timestampOf(period.start), timestampOf(period.end));
    reservationsSubscription_ = environment_.reservationStore().watchReservationsInRange(
        range.first, range.second,
        [this, generation](const QList<AssemblyReservation> &reservations) {
            if (generation != reservationsGeneration_)
                return;
            // Counted even if the list equals the one held and setReservations returns early,
            // because the count stands for deliveries, not changes.
            ++reservationsDeliveries_;
            setReservations(reservations);
            rebuildGroups();
        },
        [this, generation](std::exception_ptr error, bool) {
            if (generation != reservationsGeneration_)
                return;
            ++reservationsGeneration_;
            logWatchFailure("Assembly plan reservations watch failed: ", error);
            if (reservationsSubscription_) {
                reservationsSubscription_->cancel();
                reservationsSubscription_.reset();
            }
            if (shouldRestartWatch(error))
                scheduleReservationWatchRestart();
            else
                activeScopeKey_.reset();
        });
}

} // namespace features::assembly_plan
