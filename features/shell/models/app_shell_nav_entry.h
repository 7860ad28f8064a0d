#pragma once

#include "features/shell/models/dashboard_nav_destination.h"

// A destination paired with the shell tab it opens.
struct AppShellNavEntry {
    DashboardNavDestination destination;
    int tab = 0;

    bool operator==(const AppShellNavEntry &) const = default;
};
