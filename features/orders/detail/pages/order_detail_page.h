#pragma once

#include "features/auth/domain/app_user.h"
#include "features/features_namespace.h"
#include "features/offers/domain/offer.h"
#include "features/orders/domain/financial_record.h"
#include "features/orders/domain/order.h"
#include "features/orders/domain/order_revision.h"
#include "features/orders/detail/pages/order_detail_action_layout.h"
#include "features/orders/detail/pages/order_detail_capabilities.h"
#include "features/orders/detail/order_detail_display.h"
#include "features/orders/store/order_watch.h"

#include <QCoroTask>
#include <QLabel>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace common {
class AppInputBlocker;
}

namespace ui {
class AppRoute;
}

namespace features::orders {

class OrderDetailActionButtons;
class OrderDateFieldActions;
class OrderDetailController;
class OrderFollower;
class OrderProductionStageTimeline;

// One order: its sections, its production stages, its revisions and every action the signed-in
// user may take on it now. It follows the stored order, its revisions and the financial record of
// its active revision from every computer while it is open.
class OrderDetailPage : public QWidget {
    Q_OBJECT

public:
    using OrderUpdated = std::function<void(const Order &)>;

    explicit OrderDetailPage(Order order, OrderUpdated onOrderUpdated = {}, QWidget *parent = nullptr);
    ~OrderDetailPage() override;

    static ui::AppRoute *route(Order order, OrderUpdated onOrderUpdated = {});
    // From the orders list, whose orders are the viewer's own. Completes when the page closes.
    static QCoro::Task<void> open(QWidget *context, Order order, OrderUpdated onOrderUpdated = {});
    // From anywhere else (an offer's orders, a notification, the assembly plan): the order is
    // read by id as the signed-in user may see it; a missing or hidden one is not shown (a
    // message says so). True when the page was opened; completes when it closes.
    static QCoro::Task<bool> openById(QWidget *context, QString orderId, OrderUpdated onOrderUpdated = {});

    OrderDetailController &controller() const { return *controller_; }
    const Order &order() const;
    bool isOpen() const;
    bool isBusy() const;

    // ---- state, for the screen's tests ----
    bool actorsLoaded() const { return actorsLoaded_; }
    const QList<auth::AppUser> &users() const { return users_; }
    const std::optional<FinancialRecord> &financialRecord() const { return financialRecord_; }
    const std::optional<OrderRevision> &pendingRevision() const { return pendingRevision_; }
    const QList<OrderRevision> &revisions() const { return revisions_; }
    // What the policies allow; the layout leaves out the actions whose screens are not there.
    OrderDetailCapabilities capabilities() const;
    OrderDetailActionLayout actionLayout() const;
    OrderDetailDisplayData displayData() const;
    // Loads started at the opening that have not answered yet.
    int pendingLoads() const { return pendingLoads_; }

    QList<QWidget *> sectionWidgets() const { return sections_; }
    OrderDetailActionButtons *actionButtons() const { return actionButtons_; }
    OrderDateFieldActions *dateActions() const { return dateActions_; }
    OrderProductionStageTimeline *stageTimeline() const { return timeline_; }
    QWidget *revisionHistory() const { return history_; }
    common::AppInputBlocker *inputBlocker() const { return blocker_; }

    // The actions, as the buttons run them.
    QCoro::Task<void> approveOrder();
    QCoro::Task<void> deleteOrder();
    QCoro::Task<void> rejectOrder();
    QCoro::Task<void> setOnHold();
    QCoro::Task<void> clearOnHold();
    QCoro::Task<void> cancelOrder();
    QCoro::Task<void> reactivateOrder();
    QCoro::Task<void> completeNextStage();
    QCoro::Task<void> revertLastStage();
    QCoro::Task<void> openRecordAccess();
    QCoro::Task<void> openAccountingDetail();
    QCoro::Task<void> openWorkOrderDetail();
    QCoro::Task<void> startRevision();
    QCoro::Task<void> openPendingRevision();
    QCoro::Task<void> openRevisionFromHistory(OrderRevision revision);
    QCoro::Task<void> openLinkedOffer();
    // The list the access sheet stored becomes the order's.
    void applyAccessList(const QStringList &userIds);
    // Stops following the stored order: the page keeps what it shows until its own next change,
    // as a page whose computer has not heard of another computer's change yet.
    void stopFollowingStoredOrder() { orderWatch_.cancel(); }

Q_SIGNALS:
    void rebuilt();

private:
    QCoro::Task<void> loadRevisions();
    QCoro::Task<void> loadFinancialRecord();
    QCoro::Task<void> loadActors();
    QCoro::Task<void> loadLinkedOffer();
    static QCoro::Task<void> refreshProfile();
    // Runs an order operation; one that found the stored order changed by another computer
    // shows a warning and the order as it is now. Other failures pass on.
    QCoro::Task<void> guarded(QCoro::Task<void> task);
    QCoro::Task<void> runHandler(std::function<QCoro::Task<void>(OrderDetailController &)> handler);
    void watchStoredOrder();
    void onStoredOrders(const QList<Order> &orders);
    void followRevisionsAndRecord();
    void applyRevisions(QList<OrderRevision> revisions);
    void applyRecord(std::optional<FinancialRecord> record);
    void setFlag(bool &flag, bool value);
    void closePage();
    void updateTitle();
    void rebuild();
    QWidget *buildLogistics(const OrderDetailCapabilities &caps, const OrderDetailDisplayData &display);
    QWidget *buildTimeline(const OrderDetailCapabilities &caps);
    QWidget *buildRevisionHistory();
    void start(QCoro::Task<void> task);

    // Shared with the actions and loads that run on it, which may end after the page has gone.
    std::shared_ptr<OrderDetailController> controller_;
    bool isDeleting_ = false;
    bool isOpeningWorkOrder_ = false;
    bool isOpeningAccounting_ = false;
    bool isStartingRevision_ = false;
    bool actorsLoaded_ = false;
    QList<auth::AppUser> users_;
    std::optional<FinancialRecord> financialRecord_;
    std::optional<OrderRevision> pendingRevision_;
    QList<OrderRevision> revisions_;
    bool closed_ = false;
    int pendingLoads_ = 0;
    OrderWatch orderWatch_;
    OrderFollower *follower_ = nullptr;
    // Once the live revisions or record have arrived, a one-off read that ends later is older.
    bool revisionsFollowed_ = false;
    bool recordFollowed_ = false;

    QLabel *title_ = nullptr;
    QWidget *scroll_ = nullptr;
    QWidget *contentHost_ = nullptr;
    QPointer<QWidget> column_;
    common::AppInputBlocker *blocker_ = nullptr;
    QList<QWidget *> sections_;
    OrderDetailActionButtons *actionButtons_ = nullptr;
    OrderDateFieldActions *dateActions_ = nullptr;
    OrderProductionStageTimeline *timeline_ = nullptr;
    QWidget *history_ = nullptr;
};

} // namespace features::orders
