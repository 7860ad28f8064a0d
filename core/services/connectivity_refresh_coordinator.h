#pragma once

#include "core/models/connectivity_check_result.h"

#include <QCoroTask>

#include <functional>
#include <vector>

namespace core {

// Starts the live lists that depend on the back end (offers, then orders) again once the app
// comes back from the blocked state. Recoveries reported at the same time share one restart.
class ConnectivityRefreshCoordinator {
public:
    // Starts one live list again when it is not running for the current user; a running one is
    // kept.
    using ListStarter = std::function<QCoro::Task<void>()>;

    // The lists register their starters in the order they are started.
    static void setListStarters(std::vector<ListStarter> starters);

    static bool shouldRefreshLists(const ConnectivityCheckResult &result, bool wasBlocked);
    // The restart in flight when there is one, else a new one; completes when every list has
    // been started (a failure ends it and is passed on).
    static QCoro::Task<void> refreshFirebaseBackedLists();

    static void resetForTesting();
};

} // namespace core
