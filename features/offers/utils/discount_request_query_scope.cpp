/*
 * Chooses between reading every discount request and only the user's own.
 */
#include "features/offers/utils/discount_request_query_scope.h"
#include "features/features_namespace.h"

#include "features/auth/domain/user_edit_policy.h"

namespace features::offers {

bool DiscountRequestQueryScope::canReadAllRequests(const auth::AppUser &user)
{
    return auth::UserEditPolicy::isRootUser(user) || user.isManager();
}

std::optional<QString> DiscountRequestQueryScope::requesterFilterUserId(const std::optional<auth::AppUser> &user)
{
    // A missing user and a manager give the same result, so a caller that must tell them apart has
    // to check the user itself.
    if (!user || canReadAllRequests(*user))
        return std::nullopt;
    return user->id();
}

} // namespace features::offers
