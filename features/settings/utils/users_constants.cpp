/*
 * Picks the badges of a user by rank first and by permission second. The root and manager tests
 * return early, so their order decides: a root who is also a manager shows only the root badge.
 */
#include "features/features_namespace.h"
#include "features/settings/utils/users_constants.h"

namespace features::settings {

QList<UsersBadgeLook> UsersConstants::badgesFor(const auth::AppUser &user)
{
    if (user.isRoot())
        return {{QStringLiteral("badge_root"), AppUserBadgeHue::violet}};
    if (user.isManager())
        return {{QStringLiteral("badge_manager"), AppUserBadgeHue::blue}};
    // The order of the calls below is the order of the badges. A user who may create quotes and
    // approve orders gets badge_quotes in teal, then badge_approve in purple.
    QList<UsersBadgeLook> badges;
    const auto add = [&badges](bool held, const char *key, AppUserBadgeHue hue) {
        if (held)
            badges.append({QString::fromLatin1(key), hue});
    };
    add(user.viewAllRecords(), "badge_view_all", AppUserBadgeHue::indigo);
    add(user.viewFinancialRecords(), "badge_view_financial", AppUserBadgeHue::darkTeal);
    add(user.createQuotes(), "badge_quotes", AppUserBadgeHue::teal);
    add(user.createOrders(), "badge_orders", AppUserBadgeHue::amber);
    add(user.approveOrders(), "badge_approve", AppUserBadgeHue::purple);
    add(user.enterProductionStages(), "badge_production", AppUserBadgeHue::brown);
    add(user.enterAssemblyAndDelivery(), "badge_assembly", AppUserBadgeHue::green);
    return badges;
}

} // namespace features::settings
