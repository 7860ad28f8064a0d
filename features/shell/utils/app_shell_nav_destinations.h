#pragma once

#include "features/features_namespace.h"
#include "features/shell/models/app_shell_nav_entry.h"

#include <QList>

#include <optional>

namespace features::auth { class AppUser; }

namespace features::shell {

// The five destinations of the shell and the ones a user sees, in display order: orders,
// offers, configurator, reporting, settings. The display order is not the tab numbering.
class AppShellNavDestinations {
public:
    static const QList<AppShellNavEntry> &all();
    static AppShellNavEntry entryForTab(int tab);
    static QList<AppShellNavEntry> entriesFor(const std::optional<auth::AppUser> &user);
    // The position of the first entry for `tab`, or -1.
    static int navIndexForShellTab(const QList<AppShellNavEntry> &entries, int tab);
};

} // namespace features::shell
