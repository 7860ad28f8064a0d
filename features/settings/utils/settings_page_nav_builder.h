#pragma once

#include "features/auth/domain/app_user.h"
#include "features/features_namespace.h"
#include "features/settings/models/settings_nav_link_entry.h"

#include <QList>

#include <optional>

class QWidget;

namespace features::settings {

class SettingsNavLinksGroup;

// Which entries the settings home offers, and in which order, for the signed-in user, the
// manager flag, cloud or local-only mode and the screen size.
class SettingsPageNavBuilder {
public:
    // Cloud mode (Firebase up) and a phone-sized screen; the page reads both from the running
    // application, tests pass them.
    struct Context {
        bool cloudMode = false;
        bool isPhone = false;
    };

    static QList<SettingsNavLinkEntry> administrationEntries(const std::optional<auth::AppUser> &user,
                                                             bool isManager, const Context &context);
    static QList<SettingsNavLinkEntry> primaryEntries(const std::optional<auth::AppUser> &user, bool isManager,
                                                      const Context &context);
    static SettingsNavLinksGroup *buildPrimaryNavLinksGroup(const std::optional<auth::AppUser> &user,
                                                            bool isManager, const Context &context);
    // The manager-mode card (when given), an 8-pixel gap when both are given, the links group
    // (when given); null when neither.
    static QWidget *buildAdministrationSection(SettingsNavLinksGroup *links, QWidget *managerModeCard);
    static SettingsNavLinksGroup *buildSignOutGroup();
    static SettingsNavLinksGroup *buildDeleteAccountGroup(const auth::AppUser &user);
};

} // namespace features::settings
