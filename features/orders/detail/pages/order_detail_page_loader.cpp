/*
 * Loads what the order detail screen needs, with one repository read behind each load and no state
 * kept between calls. The loads that depend on who is looking take the signed-in user from the
 * auth controller when they start, and end with no value before reading if that user is missing or
 * not entitled. A failed read passes to the awaiting caller. The access sync differs: it changes
 * data in the back end, returns nothing and catches a failure of its call.
 */
#include "features/orders/detail/pages/order_detail_page_loader.h"
#include "features/features_namespace.h"

#include "core/firebase/firebase_bootstrap.h"
#include "core/firebase/firebase_service.h"
#include "core/startup/app_repository_registry.h"
#include "core/utils/error_description.h"
#include "features/auth/controllers/auth_controller.h"
#include "features/auth/repositories/user_repository.h"
#include "features/orders/backend/order_access_functions.h"
#include "features/orders/store/financial_record_repository.h"
#include "features/orders/store/order_repository.h"
#include "features/orders/store/order_revision_repository.h"
#include "features/orders/domain/rules/financial_record_visibility_policy.h"
#include "features/orders/domain/rules/order_record_access_policy.h"

#include <QDebug>

namespace features::orders {

namespace {

// Returned by value, so a coroutine keeps the user it started with even if somebody signs out
// while it waits.
std::optional<auth::AppUser> signedInUser()
{
    return auth::AuthController::instance().currentUser();
}

// Made outside the coroutine: GCC 12 mislays brace-initialised maps in coroutine frames.
cloud::MapValue syncArguments(const QString &orderId)
{
    return cloud::MapValue{{QStringLiteral("orderId"), cloud::Value(orderId)},
                           {QStringLiteral("mode"), cloud::Value(OrderAccessFunctions::kModeAddMissing)}};
}

} // namespace

QCoro::Task<std::optional<OrderDetailActorsLoadResult>> OrderDetailPageLoader::loadActors()
{
    // No result means nobody is signed in; a signed-in user gets a result even when the list in it
    // is empty.
    if (!signedInUser())
        co_return std::nullopt;
    QCoro::Task<QList<auth::AppUser>> reading = AppRepositoryRegistry::userRepository().getUsers();
    QList<auth::AppUser> users = co_await std::move(reading);
    co_return OrderDetailActorsLoadResult{true, std::move(users)};
}

// Takes the list in the order given and does not sort it, so the caller must pass the oldest
// revision first for the last match to be the newest.
OrderDetailRevisionsLoadResult OrderDetailPageLoader::revisionsResult(QList<OrderRevision> revisions)
{
    OrderDetailRevisionsLoadResult result;
    // Walks from the back and stops at the first match. With the statuses pendingOffer,
    // pendingCustomerApproval and then one that is neither, the third is passed over, the second
    // is taken and the first is not looked at.
    for (auto it = revisions.crbegin(); it != revisions.crend(); ++it) {
        if (it->status == OrderRevisionStatus::pendingOffer || it->status == OrderRevisionStatus::pendingCustomerApproval) {
            result.pendingRevision = *it;
            break;
        }
    }
    // Moved only after the scan, which still needs the list. The pending revision is a copy, so
    // the move leaves it intact.
    result.revisions = std::move(revisions);
    return result;
}

QCoro::Task<OrderDetailRevisionsLoadResult> OrderDetailPageLoader::loadRevisions(QString orderId)
{
    QCoro::Task<QList<OrderRevision>> reading =
        AppRepositoryRegistry::orderRevisionRepository().getRevisionsByOrderId(std::move(orderId));
    QList<OrderRevision> revisions = co_await std::move(reading);
    co_return revisionsResult(std::move(revisions));
}

QCoro::Task<std::optional<FinancialRecord>> OrderDetailPageLoader::loadFinancialRecord(Order order)
{
    // Checked before the read, so a user without the right causes no request. The caller cannot
    // tell this none from a record that is not stored.
    if (!FinancialRecordVisibilityPolicy::canViewFinancialRecordForOrder(order, signedInUser()))
        co_return std::nullopt;
    // The key uses the revision number of the order passed in. After another revision comes into
    // force, the caller must load again with the newer order.
    QCoro::Task<std::optional<FinancialRecord>> reading =
        AppRepositoryRegistry::financialRecordRepository().getFinancialRecord(order.id, order.activeRevisionNumber);
    std::optional<FinancialRecord> record = co_await std::move(reading);
    co_return record;
}

QCoro::Task<void> OrderDetailPageLoader::syncSharedOfferChainAccess(Order order)
{
    const std::optional<auth::AppUser> user = signedInUser();
    // An order with an empty user list has nobody to add to the offers, so the back end is not
    // called.
    if (!user || order.visibleToUserIds.isEmpty() || !OrderRecordAccessPolicy::canManageOrderAccess(order, *user))
        co_return;
    // Must come before the service is touched below, as the functions client depends on an
    // initialised Firebase.
    if (!core::FirebaseBootstrap::isInitialized())
        co_return;
    // Covers building the call as well as waiting for it, so a failure in either ends in the log
    // line.
    try {
        // The back end carries the order's list as it stores it, not one this device sends.
        auto syncing = core::FirebaseService::instance()
                           .functions()
                           .callable(OrderAccessFunctions::kSyncOrderOfferChainAccess)
                           .call(syncArguments(order.id));
        co_await syncing;
    } catch (...) {
        qDebug().noquote() << QStringLiteral("Order offer chain access sync failed: ")
                + core::describeError(std::current_exception());
    }
}

QCoro::Task<std::optional<Order>> OrderDetailPageLoader::loadVisibleOrder(QString orderId)
{
    const std::optional<auth::AppUser> user = signedInUser();
    if (!user)
        co_return std::nullopt;
    // The repository answers only an order this viewer may see.
    QCoro::Task<std::optional<Order>> reading = AppRepositoryRegistry::orderRepository().getOrderById(std::move(orderId), user);
    std::optional<Order> order = co_await std::move(reading);
    co_return order;
}

} // namespace features::orders
