#pragma once

#include "core/firebase/paged_watch.h"
#include "features/auth/domain/app_user.h"
#include "features/features_namespace.h"
#include "features/orders/domain/financial_record.h"
#include "features/orders/domain/order.h"
#include "features/orders/domain/order_creation.h"
#include "features/orders/domain/order_list_query.h"
#include "features/orders/store/order_watch.h"

#include <QCoroTask>
#include <QList>
#include <QStringList>

#include <exception>
#include <algorithm>
#include <functional>
#include <optional>

namespace features::orders {

// Where orders live: documents of "orders" under the tenant's product root, or the device's list
// in local-only mode. The lists and `getOrderById` take the viewer and answer only what it may
// see; the lookups by offer and the assembly plan's watch answer every order.
class OrderRepository {
public:
    using OrdersCallback = std::function<void(const QList<Order> &)>;
    using OrderCallback = std::function<void(const std::optional<Order> &)>;
    // A query error: the stream stays open unless `ended` is true.
    using ErrorCallback = std::function<void(std::exception_ptr error, bool ended)>;

    virtual ~OrderRepository() = default;

    virtual OrderWatch watchOrders(std::optional<auth::AppUser> viewer, OrdersCallback onOrders, ErrorCallback onError = {}) = 0;
    // One order as `viewer` may see it, now and after every change, whichever computer made it;
    // none while it is missing or hidden from the viewer. By default picked from `watchOrders`.
    virtual OrderWatch watchOrder(QString id, std::optional<auth::AppUser> viewer, OrderCallback onOrder, ErrorCallback onError = {})
    {
        return watchOrders(
            std::move(viewer),
            [id = std::move(id), onOrder = std::move(onOrder)](const QList<Order> &orders) {
                const auto found = std::find_if(orders.begin(), orders.end(), [&id](const Order &order) { return order.id == id; });
                onOrder(found == orders.end() ? std::nullopt : std::optional<Order>(*found));
            },
            std::move(onError));
    }
    virtual QCoro::Task<QList<Order>> getOrders(std::optional<auth::AppUser> viewer) = 0;

    // The orders list: the orders `query` admits of those the viewer sees, in the list's order
    // (OrderListSort), the first page at once and one page more at each `loadMore`; every change
    // to the orders loaded so far (one added at the top, one removed, one changed) makes a new
    // list. `atEnd`: no order follows the last one listed. Without a viewer: one empty list. This
    // default, for stores this device holds whole, reads getOrders and hands it out page by page.
    static constexpr qint64 kListPageSize = 50;
    using PagesCallback = std::function<void(const QList<Order> &orders, bool atEnd)>;
    virtual core::PagedWatch watchOrderPages(std::optional<auth::AppUser> viewer, OrderListQuery query, PagesCallback onOrders,
                                             ErrorCallback onError = {});
    // How many orders the list of `query` holds in all, loaded or not.
    virtual QCoro::Task<qint64> countOrders(std::optional<auth::AppUser> viewer, OrderListQuery query);
    virtual QCoro::Task<std::optional<Order>> getOrderById(QString id, std::optional<auth::AppUser> viewer) = 0;
    // The whole order as it is.
    virtual QCoro::Task<void> saveOrder(Order order) = 0;
    virtual QCoro::Task<void> deleteOrder(QString id) = 0;
    virtual QCoro::Task<void> updateVisibleToUserIds(QString orderId, QStringList userIds) = 0;
    // The order as the back end stored it after an operation of this device, into the device's
    // copy, so a list that copy answers shows it. The back end already holds it: a failure of the
    // copy is logged, never passed on.
    virtual void keepStoredOrder(const Order &order) = 0;
    // By unit index, ascending.
    virtual QCoro::Task<QList<Order>> getOrdersBySourceOfferId(QString offerId) = 0;
    virtual QCoro::Task<QList<Order>> getOrdersByActiveSourceOfferId(QString offerId) = 0;
    // Any order of any status made from the offer or following it as its offer in force. Fails
    // when that cannot be known: "no order" lets an offer be deleted or edited as if nothing had
    // been made from it.
    virtual QCoro::Task<bool> hasLinkedOrderForOffer(QString offerId) = 0;
    // Every order with a planned assembly date, by that date; no viewer filter.
    virtual OrderWatch watchOrdersForAssemblyPlan(std::optional<auth::AppUser> viewer, OrdersCallback onOrders,
                                                  ErrorCallback onError = {}) = 0;
    // The orders of every free unit of the offer, with the offer's missing contact details
    // completed from the request, stored together or not at all. Units are counted from every
    // order of the offer, also those the user may not see, at the moment of storing, so a second
    // submit (or a second computer) never makes a unit's order twice.
    virtual QCoro::Task<OrderCreationOutcome> createOrdersFromOffer(OrderCreationRequest request) = 0;
};

} // namespace features::orders
