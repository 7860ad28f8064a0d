#pragma once

#include "cloud/documents/collection_reference.h"
#include "cloud/documents/query_snapshot.h"
#include "features/features_namespace.h"
#include "core/firebase/paged_live_list.h"
#include "features/orders/store/local_order_repository.h"

namespace features::orders {

// Orders as documents of "orders" under the active tenant's product root, one per order under
// its id, resolved afresh at every call so a change of tenant takes effect at once. Every call
// passes the connectivity guard first; its block reaches the caller and nothing falls back then.
//
// The local copy answers a read that failed, and only that: an empty answer is empty, a missing
// document is missing, and a refusal of the back end is passed on (or, for one order, means the
// viewer may not see it). It holds what this device wrote, and the orders as the order screen's
// operations last found them stored, never what a list or lookup read.
class FirestoreOrderRepository : public OrderRepository {
public:
    explicit FirestoreOrderRepository(LocalOrderRepository local = LocalOrderRepository(LocalOrderRepository::Scope::firm));

    // No viewer: one empty list, then the watch ends. A viewer of every order: the whole
    // collection by creation time. Anyone else: the orders they made merged with the orders
    // granted to them, a list only once both queries answered, the creator query's copy winning.
    // A document that does not read as an order is logged and left out.
    OrderWatch watchOrders(std::optional<auth::AppUser> viewer, OrdersCallback onOrders, ErrorCallback onError = {}) override;
    // The order's own document: a refusal of the rules (an order the viewer may not see) is no
    // order, and ends the watch.
    OrderWatch watchOrder(QString id, std::optional<auth::AppUser> viewer, OrderCallback onOrder, ErrorCallback onError = {}) override;
    QCoro::Task<QList<Order>> getOrders(std::optional<auth::AppUser> viewer) override;
    // Pages of one query of the whole collection in the list's order (OrderListKeys), which the
    // access rules narrow to what the viewer sees; each page a live query (core::PagedLiveList).
    // A status selection is one "array-contains-any" of the filters each order passes, a search
    // one "text-contains" of the substring index. A connectivity block ends the watch; so does a
    // query's failure.
    core::PagedWatch watchOrderPages(std::optional<auth::AppUser> viewer, OrderListQuery query, PagesCallback onOrders,
                                     ErrorCallback onError = {}) override;
    // The same query counted by the back end.
    QCoro::Task<qint64> countOrders(std::optional<auth::AppUser> viewer, OrderListQuery query) override;
    // The list's query of `orders` (none when no order can pass: a selection of no status) and
    // its pages as watchOrderPages runs them (the benchmarks of the tab run the same).
    static std::optional<cloud::Query> listQuery(const cloud::Query &orders, const OrderListQuery &query);
    static core::PagedLiveList<Order>::Setup listSetup(const std::optional<auth::AppUser> &viewer, PagesCallback onOrders, ErrorCallback onError);
    QCoro::Task<std::optional<Order>> getOrderById(QString id, std::optional<auth::AppUser> viewer) override;
    // The whole document, then the local copy. A failed remote write touches nothing.
    QCoro::Task<void> saveOrder(Order order) override;
    QCoro::Task<void> deleteOrder(QString id) override;
    // Only "visibleToUserIds", on a document that must exist; then the local copy if it has one.
    QCoro::Task<void> updateVisibleToUserIds(QString orderId, QStringList userIds) override;
    // Only the local copy: the order is already the back end's.
    void keepStoredOrder(const Order &order) override;
    QCoro::Task<QList<Order>> getOrdersBySourceOfferId(QString offerId) override;
    QCoro::Task<QList<Order>> getOrdersByActiveSourceOfferId(QString offerId) override;
    // Any failure reaches the caller.
    QCoro::Task<bool> hasLinkedOrderForOffer(QString offerId) override;
    OrderWatch watchOrdersForAssemblyPlan(std::optional<auth::AppUser> viewer, OrdersCallback onOrders,
                                          ErrorCallback onError = {}) override;
    // The back end's creation function (OrderCreationFunctions) does it all in one transaction;
    // the orders it made are kept in the local copy.
    QCoro::Task<OrderCreationOutcome> createOrdersFromOffer(OrderCreationRequest request) override;

    LocalOrderRepository &local() { return local_; }

    // A regular viewer's list from its two queries: its own orders, then the granted ones not
    // among them, each once, filtered for the viewer and in display order. A document that does
    // not read as an order is logged and left out.
    static QList<Order> mergeOwnAndGranted(const cloud::QuerySnapshot *own, const cloud::QuerySnapshot &granted,
                                           const auth::AppUser &viewer);

private:
    static cloud::CollectionReference collection();
    QCoro::Task<QList<Order>> lookupByOffer(QString field, QString offerId, const char *failureLog);

    LocalOrderRepository local_;
};

} // namespace features::orders
