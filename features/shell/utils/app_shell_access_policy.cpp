/*
 * Decides tab access from a user's role and rights, with an absent user as a case of its own.
 * canAccessShellTab() sends a tab number to the matching rule, and defaultShellTab() tries the
 * orders and offers rules in turn to pick the first screen.
 */
#include "features/features_namespace.h"
#include "features/shell/utils/app_shell_access_policy.h"

#include "core/firebase/firebase_bootstrap.h"
#include "features/auth/utils/user_edit_policy.h"
#include "features/reporting/services/reporting_access_policy.h"
#include "ui/shell/app_shell_controller.h"

namespace features::shell {

namespace {

bool isRoot(const auth::AppUser &user)
{
    return auth::UserEditPolicy::isRootUser(user);
}

} // namespace

bool AppShellAccessPolicy::isLocalOnlyMode()
{
    // Asked anew on each call, so the answer follows the current Firebase state.
    return !FirebaseBootstrap::isInitialized();
}

bool AppShellAccessPolicy::canAccessOffers(const std::optional<auth::AppUser> &user)
{
    // The test for a user must stay first: && stops there, so an absent user is never
    // dereferenced.
    return user
           && (isRoot(*user) || user->isManager() || user->createQuotes() || user->viewAllRecords());
}

bool AppShellAccessPolicy::canAccessOrders(const std::optional<auth::AppUser> &user)
{
    // Wider than the offers rule: a user whose one right is enterProductionStages() passes here
    // but fails canAccessOffers().
    return user
           && (isRoot(*user) || user->isManager() || user->createOrders() || user->approveOrders()
               || user->viewAllRecords() || user->enterProductionStages()
               || user->enterAssemblyAndDelivery());
}

bool AppShellAccessPolicy::canAccessConfigurator(const std::optional<auth::AppUser> &user)
{
    if (!user)
        return isLocalOnlyMode();
    return isRoot(*user) || user->isManager() || user->createQuotes();
}

bool AppShellAccessPolicy::canAccessShellTab(int tab, const std::optional<auth::AppUser> &user)
{
    switch (tab) {
    case AppShellController::kOffersTab: return canAccessOffers(user);
    case AppShellController::kOrdersTab: return canAccessOrders(user);
    case AppShellController::kConfiguratorTab: return canAccessConfigurator(user);
    case AppShellController::kReportingTab: return reporting::ReportingAccessPolicy::canAccessReporting(user);
    case AppShellController::kSettingsTab: return user.has_value();
    default: return false;
    }
}

int AppShellAccessPolicy::defaultShellTab(const std::optional<auth::AppUser> &user)
{
    // Must come before the other rules: both refuse an absent user, who would then fall through to
    // settings, a tab canAccessShellTab() denies without a user.
    if (!user && isLocalOnlyMode())
        return AppShellController::kConfiguratorTab;
    if (canAccessOrders(user))
        return AppShellController::kOrdersTab;
    if (canAccessOffers(user))
        return AppShellController::kOffersTab;
    return AppShellController::kSettingsTab;
}

} // namespace features::shell
