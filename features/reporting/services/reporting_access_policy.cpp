#include "features/reporting/services/reporting_access_policy.h"

#include "features/auth/utils/user_edit_policy.h"

bool ReportingAccessPolicy::canAccessReporting(const std::optional<AppUser> &user)
{
    if (!user)
        return false;
    const bool readsAllRequests = UserEditPolicy::isRootUser(*user) || user->isManager();
    return readsAllRequests || user->viewAllRecords() || user->approveOrders()
           || user->enterProductionStages() || user->enterAssemblyAndDelivery()
           || user->createQuotes() || user->createOrders();
}
