/*
 * Copies a user's flags into the form's plain struct.
 */
#include "features/auth/utils/user_form_permissions.h"
#include "features/features_namespace.h"

namespace features::auth {

UserFormPermissions UserFormPermissions::fromUser(const std::optional<AppUser> &user)
{
    if (!user)
        return {};
    // The values are matched by position to the struct's fields; as all are bool, a swapped pair
    // would still compile.
    return UserFormPermissions{user->isManager(),     user->viewAllRecords(), user->viewFinancialRecords(),
                               user->createQuotes(),  user->createOrders(),   user->approveOrders(),
                               user->enterProductionStages(), user->enterAssemblyAndDelivery()};
}

} // namespace features::auth
