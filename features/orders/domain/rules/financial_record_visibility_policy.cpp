/*
 * Answers three linked questions about an order's money: who may see records at all, whether one
 * order has a record to show, and who may fetch records from the back end. The second narrows the
 * first rule and the third widens it; with no user, each answer is no.
 */
#include "features/orders/domain/rules/financial_record_visibility_policy.h"
#include "features/features_namespace.h"

#include "features/auth/domain/user_edit_policy.h"


namespace features::orders {

namespace {

bool hasWorkOrder(const Order &order)
{
    // The status is tested as well as the number, so a cancelled order is refused whatever number
    // it carries.
    return order.status == OrderStatus::approved && order.workOrderNumber.has_value();
}

} // namespace

bool FinancialRecordVisibilityPolicy::canViewFinancialRecords(const std::optional<auth::AppUser> &user)
{
    if (!user)
        return false;
    return auth::UserEditPolicy::isRootUser(*user) || user->isManager() || user->viewAllRecords();
}

bool FinancialRecordVisibilityPolicy::canViewFinancialRecordForOrder(const Order &order,
                                                                     const std::optional<auth::AppUser> &user)
{
    return canViewFinancialRecords(user) && hasWorkOrder(order);
}

bool FinancialRecordVisibilityPolicy::canReadFinancialRecordsFromRemote(const std::optional<auth::AppUser> &user)
{
    if (!user)
        return false;
    // Wider than viewing: a user whose one right is createQuotes() passes here yet fails
    // canViewFinancialRecords, so a yes is no leave to show the amounts.
    return canViewFinancialRecords(user) || user->approveOrders() || user->createQuotes() || user->createOrders()
        || user->enterProductionStages() || user->enterAssemblyAndDelivery();
}

} // namespace features::orders
