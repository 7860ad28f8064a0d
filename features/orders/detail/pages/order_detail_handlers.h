#pragma once

#include "features/features_namespace.h"
#include "features/orders/detail/order_detail_controller.h"
#include "features/offers/domain/offer.h"
#include "features/orders/domain/financial_record.h"
#include "features/orders/domain/order.h"
#include "features/orders/domain/order_revision.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace features::orders {

// Whether the screen an action started from is still shown: its widget is alive and its route
// has not been popped. Every handler asks after each sheet it awaited, before it runs anything.
class OrderDetailScreenGuard {
public:
    explicit OrderDetailScreenGuard(QWidget *screen, OrderDetailController &controller);

    bool isOpen() const;
    QWidget *widget() const { return screen_.data(); }
    // Only while isOpen().
    OrderDetailController &controller() const { return *controller_; }

private:
    QPointer<QWidget> screen_;
    QPointer<OrderDetailController> controller_;
};

// Each asks its confirmation or its input first and runs the operation only on a positive answer
// while the screen is still shown.
class OrderDetailCancelHandler {
public:
    static QCoro::Task<void> cancel(QWidget *context, OrderDetailController &controller);
    static QCoro::Task<void> reactivate(QWidget *context, OrderDetailController &controller);
};

class OrderDetailHoldHandler {
public:
    static QCoro::Task<void> setOnHold(QWidget *context, OrderDetailController &controller);
    static QCoro::Task<void> clearOnHold(QWidget *context, OrderDetailController &controller);
};

class OrderDetailApprovalHandler {
public:
    // True when the order was approved.
    static QCoro::Task<bool> approve(QWidget *context, OrderDetailController &controller);
    static QCoro::Task<void> reject(QWidget *context, OrderDetailController &controller);
};

class OrderDetailProductionHandler {
public:
    // The notes are asked only before the last stage; dismissing that sheet completes nothing.
    static QCoro::Task<void> completeNextStage(QWidget *context, OrderDetailController &controller);
    static QCoro::Task<void> revertLastStage(QWidget *context, OrderDetailController &controller);
};

class OrderDetailNavigationHandler {
public:
    static QCoro::Task<void> openLinkedOffer(QWidget *context, offers::Offer offer);
    // Asks twice, then deletes through the controller; true when the order is gone.
    static QCoro::Task<bool> confirmAndDelete(QWidget *context, OrderDetailController &controller);
    // The given record, else the record of the order's revision in force; nothing without one.
    static QCoro::Task<void> openAccountingDetail(QWidget *context, std::optional<FinancialRecord> record, Order order);
    static QCoro::Task<void> openWorkOrderDetail(QWidget *context, Order order);
};

class OrderDetailRevisionHandler {
public:
    // The revision's offer number, else "Rev." and its number in two digits; then, on a line of
    // its own, the translated status.
    static QString historySubtitle(const OrderRevision &revision);
    static QCoro::Task<void> openPendingRevision(QWidget *context, OrderDetailController &controller,
                                                 OrderRevision revision, std::function<void(const Order &)> adopt);
    static QCoro::Task<void> openRevisionFromHistory(QWidget *context, Order order, OrderRevision revision,
                                                     offers::Offer linkedOffer, std::function<void(const Order &)> adopt);
};

} // namespace features::orders
