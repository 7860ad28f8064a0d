/*
 * Changes who may see an order in two steps that depend on their order. The signed-in user and the
 * stored order are checked first, then the list is written to the order, and last a cloud function
 * is called with the order's id to bring the offers in line.
 */
#include "features/orders/detail/order_record_access_service.h"
#include "features/features_namespace.h"

#include "core/firebase/firebase_bootstrap.h"
#include "core/firebase/firebase_service.h"
#include "core/startup/app_repository_registry.h"
#include "features/auth/controllers/auth_controller.h"
#include "features/offers/domain/offers_errors.h"
#include "features/orders/backend/order_access_functions.h"
#include "features/orders/store/order_repository.h"
#include "features/orders/domain/rules/order_record_access_policy.h"

namespace features::orders {

namespace {

// Made outside the coroutine: GCC 12 mislays brace-initialised maps in coroutine frames.
cloud::MapValue wholeListArguments(const QString &orderId)
{
    return cloud::MapValue{{QStringLiteral("orderId"), cloud::Value(orderId)},
                           {QStringLiteral("mode"), cloud::Value(OrderAccessFunctions::kModeWhole)}};
}

} // namespace

QCoro::Task<void> OrderRecordAccessService::saveVisibleToUserIds(QString orderId, QStringList userIds)
{
    const std::optional<auth::AppUser> user = auth::AuthController::instance().currentUser();
    if (!user)
        throw offers::RecordAccessDeniedException();
    OrderRepository &orders = AppRepositoryRegistry::orderRepository();
    // The order is read afresh, so the permission check judges the stored record and not a copy
    // the caller holds.
    QCoro::Task<std::optional<Order>> lookup = orders.getOrderById(orderId, user);
    const std::optional<Order> stored = co_await std::move(lookup);
    if (!stored || !OrderRecordAccessPolicy::canManageOrderAccess(*stored, *user))
        throw offers::RecordAccessDeniedException();
    // This write must finish before the cloud call, which is given only the order id and a mode,
    // not the list. If the call then fails, the order keeps its new list.
    QCoro::Task<void> writing = orders.updateVisibleToUserIds(orderId, userIds);
    co_await std::move(writing);
    // Local-only mode keeps no offer chain beyond this device.
    if (!core::FirebaseBootstrap::isInitialized())
        co_return;
    auto carrying = core::FirebaseService::instance()
                        .functions()
                        .callable(OrderAccessFunctions::kSyncOrderOfferChainAccess)
                        .call(wholeListArguments(orderId));
    co_await carrying;
}

} // namespace features::orders
