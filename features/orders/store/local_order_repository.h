#pragma once

#include "core/stores/firm_scoped_device_cache.h"
#include "features/features_namespace.h"
#include "features/orders/store/order_repository.h"

namespace features::orders {

// Orders kept in the device's preferences: a list of texts, each the JSON form of one order,
// first saved first, an updated order keeping its place.
//
// In the local-only mode the list is the whole store and lives under "saved_orders_list". Behind the back end it is only
// the copy of what this device wrote, answering reads that failed; its key carries the company
// and product ids, so one firm's orders never answer for another's.
class LocalOrderRepository : public OrderRepository, public core::FirmScopedDeviceCache<LocalOrderRepository> {
public:
    static constexpr const char *kStorageKey = "saved_orders_list";

    explicit LocalOrderRepository(Scope scope = Scope::device);

    // The firms' lists and what was backed up of them.
    static void clearFirmCaches();

    OrderWatch watchOrders(std::optional<auth::AppUser> viewer, OrdersCallback onOrders, ErrorCallback onError = {}) override;
    // An entry that is not an order is logged and left out; a store that holds no list is logged
    // and reads as empty.
    QCoro::Task<QList<Order>> getOrders(std::optional<auth::AppUser> viewer) override;
    QCoro::Task<std::optional<Order>> getOrderById(QString id, std::optional<auth::AppUser> viewer) override;
    // Failures of the preferences are logged and reach the caller in the local-only mode, where
    // nothing else holds the order; a firm's copy only logs them.
    QCoro::Task<void> saveOrder(Order order) override;
    QCoro::Task<void> deleteOrder(QString id) override;
    QCoro::Task<void> updateVisibleToUserIds(QString orderId, QStringList userIds) override;
    void keepStoredOrder(const Order &order) override;
    QCoro::Task<QList<Order>> getOrdersBySourceOfferId(QString offerId) override;
    QCoro::Task<QList<Order>> getOrdersByActiveSourceOfferId(QString offerId) override;
    QCoro::Task<bool> hasLinkedOrderForOffer(QString offerId) override;
    OrderWatch watchOrdersForAssemblyPlan(std::optional<auth::AppUser> viewer, OrdersCallback onOrders,
                                          ErrorCallback onError = {}) override;
    // In this process: the offer's orders here and the ones the request knows count as taken;
    // the completed offer goes through the registry's offer repository, then the orders are
    // stored one by one. Nothing is stored when no unit is free.
    QCoro::Task<OrderCreationOutcome> createOrdersFromOffer(OrderCreationRequest request) override;

    // Every readable cached order, in cache order.
    QList<Order> cachedOrders() const;
    // The upsert itself; throws what the preferences throw.
    void store(const Order &order) const;

private:
    QList<Order> cachedOrdersWith(const std::function<bool(const Order &)> &keep) const;
};

} // namespace features::orders
