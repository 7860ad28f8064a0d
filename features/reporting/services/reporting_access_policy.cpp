/*
 * Turns a user's rights into yes-or-no answers. Two private tests, one for reading all requests
 * and one for operations rights, feed the public ones. The three source tests form a ladder:
 * firm-wide rollups first, then orders counted for operations staff, then the records of sales
 * staff. Each rung rules out the ones above it, so at most one source holds for a user.
 */
#include "features/reporting/services/reporting_access_policy.h"
#include "features/features_namespace.h"

#include "features/offers/utils/discount_request_query_scope.h"

namespace features::reporting {

bool ReportingAccessPolicy::readsAllRequests(const auth::AppUser &user)
{
    return offers::DiscountRequestQueryScope::canReadAllRequests(user);
}

bool ReportingAccessPolicy::hasOperationsFlag(const auth::AppUser &user)
{
    return user.approveOrders() || user.enterProductionStages() || user.enterAssemblyAndDelivery();
}

bool ReportingAccessPolicy::canAccessReporting(const std::optional<auth::AppUser> &user)
{
    if (!user)
        return false;
    return readsAllRequests(*user) || user->viewAllRecords() || hasOperationsFlag(*user) || user->createQuotes() || user->createOrders();
}

bool ReportingAccessPolicy::usesCompanyRollups(const std::optional<auth::AppUser> &user)
{
    return user && (readsAllRequests(*user) || user->viewAllRecords());
}

bool ReportingAccessPolicy::usesOpsClientAggregation(const std::optional<auth::AppUser> &user)
{
    // A user who may both view all records and approve orders reads the rollups, so the answer
    // here is false.
    return user && !usesCompanyRollups(user) && hasOperationsFlag(*user);
}

bool ReportingAccessPolicy::usesScopedAggregation(const std::optional<auth::AppUser> &user)
{
    return user && canAccessReporting(user) && !usesCompanyRollups(user) && !hasOperationsFlag(*user)
        && (user->createQuotes() || user->createOrders());
}

bool ReportingAccessPolicy::canViewProfitability(const std::optional<auth::AppUser> &user)
{
    return user && (readsAllRequests(*user) || (user->viewAllRecords() && user->viewFinancialRecords()));
}

bool ReportingAccessPolicy::canViewCommercialCards(const std::optional<auth::AppUser> &user)
{
    if (!user)
        return false;
    if (readsAllRequests(*user) || user->viewAllRecords())
        return true;
    // Matches usesOpsClientAggregation: that source yields no offer or order figures, so an
    // operations flag hides these cards even from someone who also prepares quotes.
    if (hasOperationsFlag(*user))
        return false;
    return user->createQuotes() || user->createOrders();
}

} // namespace features::reporting
