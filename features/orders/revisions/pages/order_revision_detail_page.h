#pragma once

#include "features/auth/domain/app_user.h"
#include "features/features_namespace.h"
#include "features/offers/domain/offer.h"
#include "features/orders/domain/order.h"
#include "features/orders/domain/order_revision.h"
#include "features/orders/revisions/pages/order_revision_detail_capabilities.h"
#include "features/orders/revisions/order_revision_detail_display.h"

#include <QCoroTask>
#include <QLabel>
#include <QPointer>
#include <QVariant>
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

class OrderRevisionController;

// One revision request of an order: its status, the tank as it was against the tank asked for,
// both offers, the operational cost, and what the signed-in user may do with it now (create its
// offer, edit its pricing, record the customer's answer, cancel it).
//
// It closes with an `Order` after an approval or after undoing an approved revision, with the
// cancelled `OrderRevision` after cancelling a pending one, and with nothing otherwise.
class OrderRevisionDetailPage : public QWidget {
    Q_OBJECT

public:
    using OrderUpdated = std::function<void(const Order &)>;
    using CreateRevisionOffer = std::function<QCoro::Task<void>(OrderRevision)>;

    OrderRevisionDetailPage(Order order, OrderRevision revision, OrderUpdated onOrderUpdated,
                            CreateRevisionOffer onCreateRevisionOffer = {}, QWidget *parent = nullptr);
    ~OrderRevisionDetailPage() override;

    static ui::AppRoute *route(Order order, OrderRevision revision, OrderUpdated onOrderUpdated,
                               CreateRevisionOffer onCreateRevisionOffer = {});
    // Completes with what the screen closed with (see above); an invalid value for nothing.
    static QCoro::Task<QVariant> open(QWidget *context, Order order, OrderRevision revision, OrderUpdated onOrderUpdated,
                                      CreateRevisionOffer onCreateRevisionOffer = {});
    // As the order detail opens it: the order it closed with, if any; `createSalesOffer` runs the
    // sales flow of the revision shown.
    static QCoro::Task<std::optional<Order>> openForOrder(QWidget *context, Order order, OrderRevision revision,
                                                          OrderUpdated onOrderUpdated,
                                                          std::function<QCoro::Task<void>()> createSalesOffer);

    // ---- state, for the screen's tests ----
    const Order &order() const { return order_; }
    const OrderRevision &revision() const { return revision_; }
    const std::optional<offers::Offer> &revisionOffer() const { return revisionOffer_; }
    const std::optional<offers::Offer> &baselineOffer() const { return baselineOffer_; }
    bool isLoading() const { return isLoading_; }
    bool isBlocking() const { return isBlocking_; }
    bool isEditingPricing() const { return isEditingPricing_; }
    bool isOpen() const;
    OrderRevisionDetailCapabilities capabilities() const;
    OrderRevisionDetailActionLayout actionLayout() const;
    OrderRevisionComparisonRows comparisonRows() const;
    // The titles of the offer link rows shown, in order.
    QStringList offerLinkTitles() const { return linkTitles_; }

    // The user actions, as the buttons run them.
    QCoro::Task<void> approveRevision();
    QCoro::Task<void> reject();
    QCoro::Task<void> cancel();
    QCoro::Task<void> editPricing();
    QCoro::Task<void> createRevisionOffer();
    QCoro::Task<void> openOffer(std::optional<offers::Offer> offer);

Q_SIGNALS:
    void rebuilt();

private:
    QCoro::Task<void> load();
    QCoro::Task<void> refreshRevisionOffer();
    QCoro::Task<void> refreshBaselineOffer();
    QCoro::Task<void> runWithBlocking(std::function<QCoro::Task<void>()> action);
    QCoro::Task<void> notifyOrderIfPricingMayHaveChanged();
    void closeWith(const QVariant &result);
    void start(QCoro::Task<void> task);
    void rebuild();
    QWidget *buildBody(const OrderRevisionDetailCapabilities &caps);
    QWidget *buildOfferLinks(const OrderRevisionDetailCapabilities &caps);
    QWidget *buildActionButtons(const OrderRevisionDetailCapabilities &caps);
    void openMoreActions();

    const Order order_;
    OrderRevision revision_;
    OrderUpdated onOrderUpdated_;
    CreateRevisionOffer onCreateRevisionOffer_;
    std::optional<offers::Offer> revisionOffer_;
    std::optional<offers::Offer> baselineOffer_;
    bool isLoading_ = true;
    bool isBlocking_ = false;
    bool isEditingPricing_ = false;
    bool closed_ = false;
    // Shared with the actions running on it, which may end after the page has gone.
    std::shared_ptr<OrderRevisionController> controller_;

    QLabel *title_ = nullptr;
    QWidget *scroll_ = nullptr;
    QWidget *contentHost_ = nullptr;
    QPointer<QWidget> body_;
    common::AppInputBlocker *blocker_ = nullptr;
    QStringList linkTitles_;
};

} // namespace features::orders
