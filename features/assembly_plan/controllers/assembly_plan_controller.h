#pragma once

#include "cloud/documents/timestamp.h"
#include "features/assembly_plan/models/assembly_plan_item.h"
#include "features/assembly_plan/domain/assembly_reservation.h"
#include "features/assembly_plan/repositories/assembly_reservation_repository.h"
#include "features/auth/domain/app_user.h"
#include "features/features_namespace.h"
#include "features/orders/detail/order_detail_controller.h"
#include "features/orders/domain/order.h"
#include "features/orders/store/order_watch.h"
#include "features/orders/domain/rules/unreadable_assembly_days_log.h"
#include "features/reporting/domain/reporting_period.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace features::orders {
class OrderRepository;
}

namespace features::assembly_plan {

class AssemblyPlanPlacementOps;
class AssemblyPlanReservationOps;

// The installation calendar's state for the whole process: the shown period, the planned orders
// the signed-in user may see, the reservations of the period and the days built from them. Its
// two live lists run from the plan's first visit until sign-out. Screens read the cells and
// redraw on `changed`; every change of the plan goes through AssemblyPlanPlacementOps and
// AssemblyPlanReservationOps.
class AssemblyPlanController : public QObject {
    Q_OBJECT

public:
    // Where the controller finds the user, the firm, its stores and the time. The application's
    // own unless a test gives another computer's.
    struct Environment {
        std::function<std::optional<auth::AppUser>()> currentUser;
        // The active tenant's company id; empty while none is resolved.
        std::function<QString()> companyId;
        // The id that "...ByUserId" fields receive for `user`.
        std::function<std::optional<QString>(const std::optional<auth::AppUser> &user)> ownerId;
        std::function<orders::OrderRepository &()> orderStore;
        std::function<AssemblyReservationRepository &()> reservationStore;
        // What an order's own operations (its date set from a placeholder, cleared) run on.
        std::function<orders::OrderDetailController::Environment()> orderDetail;

        static Environment application();
    };

    // Pushes the order's screen and completes when it is closed; every order the screen saves
    // goes to `onOrderUpdated`. Installed by the application (the plan may not include the
    // orders' pages).
    using OrderDetailOpener =
        std::function<QCoro::Task<void>(QWidget *context, orders::Order order, std::function<void(const orders::Order &)> onOrderUpdated)>;

    static AssemblyPlanController &instance();
    // Tests: the next instance() is a fresh controller (running watches are cancelled).
    static void resetInstanceForTesting();
    static void setOrderDetailOpener(OrderDetailOpener opener);

    explicit AssemblyPlanController(Environment environment = Environment::application(), QObject *parent = nullptr);
    ~AssemblyPlanController() override;

    const Environment &environment() const { return environment_; }

    // ---- cells ----
    reporting::ReportingPeriodType periodType() const { return periodType_; }
    // The month of now on first read.
    const reporting::ReportingPeriod &activePeriod() const;
    // The planned orders the signed-in user may see.
    const QList<orders::Order> &orders() const { return orders_; }
    // The reservations of the shown period.
    const QList<AssemblyReservation> &reservations() const { return reservations_; }
    // One group per day of the shown period.
    const QList<AssemblyPlanDayGroup> &dayGroups() const { return dayGroups_; }
    const QString &selectedDateKey() const;
    bool isLoading() const { return loading_; }
    // While set the plan takes no input.
    bool isBusy() const { return busy_; }
    // The orders watch runs for the signed-in user and firm (tests and diagnostics).
    bool isWatching() const { return activeScopeKey_.has_value(); }

    // ---- operations ----
    // Starts (or keeps) the two live lists for the signed-in user and firm.
    void startWatching();
    // Cancels both lists and empties the state; the period is kept. Called at sign-out.
    void reset();
    void goToCurrentPeriod();
    void goToNextPeriod();
    void goToPreviousPeriod();
    void setPeriodType(reporting::ReportingPeriodType type);
    // Only a day of the shown period is selected.
    void selectDateKey(const QString &dateKey);
    // Pushes the order's screen when the signed-in user may open it; completes when it closed.
    QCoro::Task<void> openOrderDetail(QWidget *context, orders::Order order);

    // The current instant in whole milliseconds, from the application clock.
    cloud::Timestamp now() const;
    // Istanbul day key of now.
    QString todayDateKey() const;

Q_SIGNALS:
    // Any cell changed.
    void changed();

private:
    friend class AssemblyPlanPlacementOps;
    friend class AssemblyPlanReservationOps;
    friend class AssemblyPlanPlacementWriter;

    void replaceOrder(const orders::Order &order);
    void rebuildGroups();
    void syncSelectedDateToActivePeriod();
    void ensureSelectedDateInPeriod();
    void periodChanged();
    void restartReservationWatch();
    void scheduleOrdersWatchRestart();
    void scheduleReservationWatchRestart();
    bool shouldRestartWatch(std::exception_ptr error) const;
    std::optional<QString> scopeKey() const;
    // The orders the signed-in user may see, of those delivered.
    QList<orders::Order> visibleOrders(const QList<orders::Order> &orders) const;

    void setOrders(QList<orders::Order> orders);
    void setReservations(QList<AssemblyReservation> reservations);
    void setBusy(bool busy);
    void setLoading(bool loading);
    void setSelectedDateKey(QString key);

    Environment environment_;
    reporting::ReportingPeriodType periodType_ = reporting::ReportingPeriodType::month;
    mutable std::optional<reporting::ReportingPeriod> activePeriod_;
    QList<orders::Order> orders_;
    orders::UnreadableAssemblyDaysLog unreadableDays_;
    QList<AssemblyReservation> reservations_;
    QList<AssemblyPlanDayGroup> dayGroups_;
    mutable std::optional<QString> selectedDateKey_;
    bool loading_ = false;
    bool busy_ = false;

    std::optional<orders::OrderWatch> ordersSubscription_;
    std::optional<ReservationWatch> reservationsSubscription_;
    std::optional<QString> activeScopeKey_;
    bool ordersRestartScheduled_ = false;
    // Tells the delayed restarts whether the controller still lives.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    // Bumped by every new watch, so a late delivery of a replaced one is dropped.
    int ordersGeneration_ = 0;
    int reservationsGeneration_ = 0;
    // Counts the lists the watches delivered, so a write that finishes after one arrived knows the
    // stored state has overtaken what it would apply.
    quint64 ordersDeliveries_ = 0;
    quint64 reservationsDeliveries_ = 0;
};

} // namespace features::assembly_plan
