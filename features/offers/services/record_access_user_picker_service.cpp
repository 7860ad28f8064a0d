/*
 * Narrows a user list to the candidates for one record's access list. Exclusions come first and
 * the tab permission last, and the input order is kept.
 */
#include "features/offers/services/record_access_user_picker_service.h"
#include "features/features_namespace.h"

#include "features/auth/utils/feature_access_policy.h"
#include "features/auth/domain/user_edit_policy.h"

namespace features::offers {

QList<auth::AppUser> RecordAccessUserPickerService::eligibleUsers(const QList<auth::AppUser> &users, const std::optional<QString> &creatorId,
                                                                  RecordAccessTarget target, const QStringList &grantedIds)
{
    QList<auth::AppUser> eligible;
    for (const auth::AppUser &user : users) {
        if (auth::UserEditPolicy::isRootUser(user) || user.isManager() || user.viewAllRecords())
            continue;
        // An absent or empty creator id excludes nobody.
        if (creatorId && !creatorId->isEmpty() && *creatorId == user.id())
            continue;
        // The match is exact, so an id listed with stray spaces would not hide its user.
        if (grantedIds.contains(user.id()))
            continue;
        // The target decides which permission counts: a user who may open offers but not orders is
        // left out for an order.
        const bool opensTab = target == RecordAccessTarget::order ? auth::FeatureAccessPolicy::canAccessOrders(user)
                                                                  : auth::FeatureAccessPolicy::canAccessOffers(user);
        if (opensTab)
            eligible.append(user);
    }
    return eligible;
}

} // namespace features::offers
