/*
 * Supplies the offer screen and the offers list with functions that reach into orders. install()
 * fills a set of links for the offer detail and one hook for the list; both are called later from
 * the offers side. Orders travel there as OfferLinkedOrder, a reduced copy made by linkedOrderOf,
 * and unitsOf turns such copies back into partial orders when the free-unit rule needs them.
 */
#include "app/offer_order_links.h"

#include "core/localization/label_translation.h"
#include "core/startup/app_repository_registry.h"
#include "features/offers/controllers/offers_list_controller.h"
#include "features/offers/pages/offer_detail/offer_detail_order_links.h"
#include "features/orders/creation/pages/create_order_page.h"
#include "features/orders/detail/pages/order_detail_page.h"
#include "features/orders/store/order_source_offer_lookup.h"
#include "features/orders/domain/rules/order_offer_unit_availability.h"
#include "features/orders/domain/rules/order_visibility.h"
#include "features/orders/domain/rules/order_work_order_display.h"

namespace app {

namespace {

using features::offers::Offer;
using features::offers::OfferLinkedOrder;
using features::orders::Order;

// The status shrinks to one flag, so a status that the offers side should tell apart needs a new
// field here and in unitsOf.
OfferLinkedOrder linkedOrderOf(const Order &order)
{
    OfferLinkedOrder linked;
    linked.id = order.id;
    linked.unitIndex = order.sourceOfferUnitIndex;
    linked.isCancelled = order.status == features::orders::OrderStatus::cancelled;
    linked.sourceOfferNumber = order.sourceOfferNumber;
    linked.workOrderLabel = features::orders::OrderWorkOrderDisplay::localizedLabel(order);
    return linked;
}

// What the free-unit count needs of a linked order.
QList<Order> unitsOf(const QList<OfferLinkedOrder> &linkedOrders)
{
    QList<Order> orders;
    for (const OfferLinkedOrder &linked : linkedOrders) {
        Order order;
        order.id = linked.id;
        order.sourceOfferUnitIndex = linked.unitIndex;
        // The exact status was dropped in linkedOrderOf, so pendingApproval stands for whatever is
        // not cancelled. A linked order with unitIndex 2 and isCancelled false comes back as a
        // pendingApproval order on unit 2. The other fields keep their defaults, so the free-unit
        // rule must not depend on them.
        order.status = linked.isCancelled ? features::orders::OrderStatus::cancelled : features::orders::OrderStatus::pendingApproval;
        orders << order;
    }
    return orders;
}

QCoro::Task<QList<OfferLinkedOrder>> loadLinkedOrders(QString offerId)
{
    QCoro::Task<QList<Order>> loading = features::orders::OrderSourceOfferLookup::loadOrdersForOffer(std::move(offerId));
    const QList<Order> orders = co_await std::move(loading);
    QList<OfferLinkedOrder> linked;
    for (const Order &order : orders)
        linked << linkedOrderOf(order);
    co_return linked;
}

// The linked orders are part of the link's signature but not used, and the order that the page may
// return is dropped, so the caller learns only that the page is done.
QCoro::Task<void> openCreateOrder(QWidget *context, Offer offer, QList<OfferLinkedOrder>)
{
    QCoro::Task<std::optional<Order>> opening = features::orders::CreateOrderPage::open(context, std::move(offer));
    co_await std::move(opening);
}

} // namespace

void OfferOrderLinks::install()
{
    features::offers::OfferDetailOrderLinks links;
    links.loadLinkedOrders = loadLinkedOrders;
    links.canCreateOrder = [](const features::auth::AppUser &user) { return features::orders::OrderVisibility::canCreateOrder(user); };
    links.canCreateFromOffer = [](const Offer &offer, const QList<OfferLinkedOrder> &linkedOrders) {
        return features::orders::OrderOfferUnitAvailability::canCreateFromOffer(offer, unitsOf(linkedOrders));
    };
    links.openCreateOrder = openCreateOrder;
    links.openOrderDetail = [](QWidget *context, QString orderId) -> QCoro::Task<void> {
        QCoro::Task<bool> opening = features::orders::OrderDetailPage::openById(context, std::move(orderId));
        co_await std::move(opening);
    };
    features::offers::OfferDetailOrderLinks::install(std::move(links));

    // Whether an offer may be deleted is asked of the store when it is deleted, never of a list
    // the screen loaded earlier: another computer may have made an order from it meanwhile.
    features::offers::OffersListController::Hooks hooks = features::offers::OffersListController::hooks();
    hooks.hasLinkedOrderForOffer = [](QString offerId) {
        return core::AppRepositoryRegistry::orderRepository().hasLinkedOrderForOffer(std::move(offerId));
    };
    // The hooks are read, changed in one field and set again, so hooks installed earlier stay in
    // place; a fresh Hooks object would clear them.
    features::offers::OffersListController::setHooks(std::move(hooks));
}

} // namespace app
