#include "features/features_namespace.h"
#include "features/reporting/services/reporting_access_policy.h"

#include "features/auth/utils/user_edit_policy.h"

namespace features::reporting {

bool ReportingAccessPolicy::canAccessReporting(const std::optional<auth::AppUser> &user)
{
    if (!user)
        return false;
    const bool readsAllRequests = auth::UserEditPolicy::isRootUser(*user) || user->isManager();
    return readsAllRequests || user->viewAllRecords() || user->approveOrders()
           || user->enterProductionStages() || user->enterAssemblyAndDelivery()
           || user->createQuotes() || user->createOrders();
}

} // namespace features::reporting
