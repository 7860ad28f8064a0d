#include "features/orders/detail/order_detail_lifecycle_ops.h"
#include "features/features_namespace.h"

#include "cloud/documents/query.h"
#include "cloud/documents/query_snapshot.h"
#include "features/orders/detail/order_detail_controller.h"
#include "features/orders/domain/order_json.h"
#include "features/orders/domain/orders_errors.h"
#include "features/orders/domain/rules/assembly_plan_date_codec.h"
#include "features/orders/domain/rules/order_assembly_occupancy.h"
#include "features/orders/domain/rules/order_cancel_policy.h"
#include "features/orders/domain/rules/order_hold_policy.h"
#include "features/orders/domain/rules/order_logistics_policy.h"

namespace features::orders {

namespace {

// The operation's controller side: the policy on the order the screen shows first (a stale
// screen's button does nothing), then the same change on the order as stored. The operations
// hand their change over outside any co_await, and here the task is named before it is awaited
// and its answer before it is returned: GCC 12 destroys a temporary of a co_await expression
// (the change copied into the call) a second time, and so a coroutine's parameters when it
// ends in `co_return co_await`.
QCoro::Task<std::optional<Order>> run(OrderDetailController &controller, OrderDetailController::Change change)
{
    const std::optional<auth::AppUser> user = controller.environment().currentUser();
    if (!user || !change(controller.order(), *user))
        co_return std::nullopt;
    QCoro::Task<Order> changing = controller.changeStoredOrder(change);
    const Order changed = co_await changing;
    co_return changed;
}

QString ownerOf(OrderDetailController &controller)
{
    return controller.environment().ownerId(controller.environment().currentUser()).value_or(QString());
}

} // namespace

QCoro::Task<std::optional<Order>> OrderDetailLifecycleOps::cancelOrder(OrderDetailController &controller)
{
    const QString owner = ownerOf(controller);
    const cloud::Timestamp now = OrderDetailController::now();
    return run(controller, [owner, now](const Order &order, const auth::AppUser &user) { return cancelled(order, user, owner, now); });
}

QCoro::Task<std::optional<Order>> OrderDetailLifecycleOps::reactivateOrder(OrderDetailController &controller)
{
    const QString owner = ownerOf(controller);
    const cloud::Timestamp now = OrderDetailController::now();
    const OrderDetailController::Change change = [owner, now](const Order &order, const auth::AppUser &user) {
        return reactivated(order, user, owner, now);
    };
    const std::optional<auth::AppUser> user = controller.environment().currentUser();
    if (!user || !change(controller.order(), *user))
        co_return std::nullopt;
    // A query cannot join the transaction; the back end's rules check the unit again when the
    // write commits, so two reactivations racing for one unit cannot both pass.
    const core::FirestorePathResolver paths = co_await controller.environment().scope();
    const cloud::Query sameOffer =
        paths.ordersCollection().whereEqualTo(QString::fromLatin1("sourceOfferId"), cloud::Value(controller.order().sourceOfferId));
    const cloud::QuerySnapshot siblings = co_await sameOffer.get();
    QList<Order> orders;
    for (const cloud::DocumentSnapshot &doc : siblings.docs())
        orders.append(OrderJson::fromDocument(doc));
    if (unitHeldElsewhere(controller.order(), orders))
        throw OrderSourceUnitTakenException();
    // Named before it is awaited, as in run().
    QCoro::Task<Order> changing = controller.changeStoredOrder(change);
    const Order changed = co_await changing;
    co_return changed;
}

QCoro::Task<std::optional<Order>> OrderDetailLifecycleOps::setOnHold(OrderDetailController &controller, std::optional<QString> notes,
                                                                     OrderHoldReason reason)
{
    const QString owner = ownerOf(controller);
    const cloud::Timestamp now = OrderDetailController::now();
    return run(controller, [owner, now, notes, reason](const Order &order, const auth::AppUser &user) {
        return held(order, user, owner, notes, reason, now);
    });
}

QCoro::Task<std::optional<Order>> OrderDetailLifecycleOps::clearOnHold(OrderDetailController &controller)
{
    return run(controller, [](const Order &order, const auth::AppUser &user) { return released(order, user); });
}

QCoro::Task<std::optional<Order>> OrderDetailLifecycleOps::setPlannedAssemblyDate(OrderDetailController &controller, cloud::Timestamp date)
{
    const QString owner = ownerOf(controller);
    const cloud::Timestamp now = OrderDetailController::now();
    return run(controller, [owner, now, date](const Order &order, const auth::AppUser &user) { return dated(order, user, owner, date, now); });
}

QCoro::Task<std::optional<Order>> OrderDetailLifecycleOps::clearPlannedAssemblyDate(OrderDetailController &controller)
{
    return run(controller, [](const Order &order, const auth::AppUser &user) { return undated(order, user); });
}

} // namespace features::orders
