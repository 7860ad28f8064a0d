/*
 * Supplies the default paging and counting for stores that can return their orders whole. Both go
 * through admittedOrders, which reads what the viewer may see and drops what the query does not
 * admit, so the count agrees with the full length of the paged list.
 */
#include "features/orders/store/order_repository.h"
#include "features/features_namespace.h"

namespace features::orders {

namespace {

// The repository is held as a plain pointer and must stay alive until the read finishes. Viewer
// and query are taken by value, so they outlast the caller's arguments.
QCoro::Task<QList<Order>> admittedOrders(OrderRepository *repository, std::optional<auth::AppUser> viewer, OrderListQuery query)
{
    QList<Order> orders = co_await repository->getOrders(std::move(viewer));
    orders.removeIf([&](const Order &order) { return !query.admits(order); });
    co_return orders;
}

} // namespace

core::PagedWatch OrderRepository::watchOrderPages(std::optional<auth::AppUser> viewer, OrderListQuery query, PagesCallback onOrders,
                                                  ErrorCallback onError)
{
    return core::pagesOfList<Order>(
        admittedOrders(this, std::move(viewer), std::move(query)), kListPageSize,
        [onOrders](const QList<Order> &shown, qsizetype, bool atEnd) {
            if (onOrders)
                onOrders(shown, atEnd);
        },
        [onError](std::exception_ptr error) {
            if (onError)
                onError(error, true);
        });
}

QCoro::Task<qint64> OrderRepository::countOrders(std::optional<auth::AppUser> viewer, OrderListQuery query)
{
    const QList<Order> orders = co_await admittedOrders(this, std::move(viewer), std::move(query));
    co_return qint64(orders.size());
}

} // namespace features::orders
