/*
 * Maps tab numbers to the access rules of their features, adding just two rules here: settings
 * needs a present user, and an unknown number is refused. defaultShellTab() asks the same orders
 * and offers rules as canAccessShellTab(), so those choices agree.
 */
#include "features/features_namespace.h"
#include "features/shell/utils/app_shell_tab_policy.h"

#include "features/auth/utils/feature_access_policy.h"
#include "features/reporting/services/reporting_access_policy.h"
#include "ui/shell/app_shell_controller.h"

namespace features::shell {

using auth::FeatureAccessPolicy;

bool AppShellTabPolicy::canAccessShellTab(int tab, const std::optional<auth::AppUser> &user)
{
    switch (tab) {
    case AppShellController::kOffersTab: return FeatureAccessPolicy::canAccessOffers(user);
    case AppShellController::kOrdersTab: return FeatureAccessPolicy::canAccessOrders(user);
    case AppShellController::kConfiguratorTab: return FeatureAccessPolicy::canAccessConfigurator(user);
    case AppShellController::kReportingTab: return reporting::ReportingAccessPolicy::canAccessReporting(user);
    case AppShellController::kSettingsTab: return user.has_value();
    default: return false;
    }
}

int AppShellTabPolicy::defaultShellTab(const std::optional<auth::AppUser> &user)
{
    // Checked first, so a guest in local-only mode gets the configurator whatever the later rules
    // say.
    if (!user && FeatureAccessPolicy::isLocalOnlyMode())
        return AppShellController::kConfiguratorTab;
    if (FeatureAccessPolicy::canAccessOrders(user))
        return AppShellController::kOrdersTab;
    if (FeatureAccessPolicy::canAccessOffers(user))
        return AppShellController::kOffersTab;
    // The fallback for a signed-in user with neither orders nor offers, since settings asks for no
    // particular right.
    return AppShellController::kSettingsTab;
}

} // namespace features::shell
