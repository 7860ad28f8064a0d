#pragma once

#include "features/features_namespace.h"
#include "features/shell/models/dashboard_nav_destination.h"

namespace features::shell {

// A destination paired with the shell tab it opens.
struct AppShellNavEntry {
    DashboardNavDestination destination;
    int tab = 0;

    bool operator==(const AppShellNavEntry &) const = default;
};

} // namespace features::shell
