/*
 * Keeps one fixed table of tab entries and derives each user's navigation list from it.
 * entriesFor() filters the tabs through AppShellTabPolicy, and navIndexForShellTab() turns a tab
 * number back into a position in such a filtered list.
 */
#include "features/features_namespace.h"
#include "features/shell/utils/app_shell_nav_destinations.h"

#include "features/auth/utils/feature_access_policy.h"
#include "features/shell/utils/app_shell_tab_policy.h"
#include "ui/shell/app_shell_controller.h"

namespace features::shell {

namespace {

// Stores the label's key, not its text, so the static table stays valid when the language changes.
AppShellNavEntry entry(int tab, char32_t plain, char32_t filled, const char *key)
{
    return AppShellNavEntry{DashboardNavDestination{AppIconData::duziva(plain),
                                                    AppIconData::duziva(filled),
                                                    QString::fromLatin1(key)},
                            tab};
}

} // namespace

const QList<AppShellNavEntry> &AppShellNavDestinations::all()
{
    // By tab number.
    static const QList<AppShellNavEntry> entries{
        entry(AppShellController::kOffersTab, 0xE1AA, 0xF1AA, "nav_offers"),
        entry(AppShellController::kOrdersTab, 0xE375, 0xF375, "nav_orders"),
        entry(AppShellController::kConfiguratorTab, 0xE416, 0xF416, "nav_configurator"),
        entry(AppShellController::kReportingTab, 0xE0EE, 0xF0EE, "nav_reporting"),
        entry(AppShellController::kSettingsTab, 0xE40B, 0xF40B, "nav_settings"),
    };
    return entries;
}

AppShellNavEntry AppShellNavDestinations::entryForTab(int tab)
{
    // The tab number is used as the list position, so the order in all() must match the tab
    // constants. A number outside the list yields a default-constructed entry.
    return all().value(tab);
}

QList<AppShellNavEntry> AppShellNavDestinations::entriesFor(const std::optional<auth::AppUser> &user)
{
    if (!user && auth::FeatureAccessPolicy::isLocalOnlyMode())
        return {entryForTab(AppShellController::kConfiguratorTab)};
    QList<AppShellNavEntry> result;
    // This order is the display order; refused tabs leave no gap, so positions shift from user to
    // user.
    for (int tab : {AppShellController::kOrdersTab, AppShellController::kOffersTab,
                    AppShellController::kConfiguratorTab, AppShellController::kReportingTab,
                    AppShellController::kSettingsTab}) {
        if (AppShellTabPolicy::canAccessShellTab(tab, user))
            result.append(entryForTab(tab));
    }
    return result;
}

int AppShellNavDestinations::navIndexForShellTab(const QList<AppShellNavEntry> &entries, int tab)
{
    // With only configurator and settings in the list, the settings tab is at position 1; with all
    // five it is at 4.
    for (int i = 0; i < entries.size(); ++i) {
        if (entries.at(i).tab == tab)
            return i;
    }
    return -1;
}

} // namespace features::shell
