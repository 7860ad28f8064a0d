#include "core/services/connectivity_refresh_coordinator.h"

#include "core/utils/completer.h"

#include <algorithm>
#include <optional>
#include "core/startup/hook_audit.h"

namespace core {

namespace {

struct CoordinatorState {
    std::vector<ConnectivityRefreshCoordinator::ListStarter> starters;
    std::optional<Completer<void>> inFlight;
};

CoordinatorState &coordinator()
{
    static CoordinatorState state;
    return state;
}

// The lists are handed in as one list; an empty one restarts nothing after a block.
const HookAudit::Registration refreshCoordinatorAudit("ConnectivityRefreshCoordinator", [](HookAudit::Sheet &sheet) {
    const auto &starters = coordinator().starters;
    const bool allSet = !starters.empty()
        && std::all_of(starters.begin(), starters.end(), [](const auto &start) { return static_cast<bool>(start); });
    sheet.hook("listStarters", allSet);
});

QCoro::Task<void> restartAll(std::vector<ConnectivityRefreshCoordinator::ListStarter> starters,
                             Completer<void> done)
{
    std::exception_ptr failure;
    try {
        for (const auto &start : starters) {
            auto starting = start();
            co_await starting;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Forgotten before anyone resumes, so the next recovery starts a restart of its own.
    coordinator().inFlight.reset();
    if (failure)
        done.completeWithError(failure);
    else
        done.complete();
}

} // namespace

void ConnectivityRefreshCoordinator::setListStarters(std::vector<ListStarter> starters)
{
    coordinator().starters = std::move(starters);
}

bool ConnectivityRefreshCoordinator::shouldRefreshLists(const ConnectivityCheckResult &result, bool wasBlocked)
{
    return wasBlocked && result.isFirebaseReachable();
}

QCoro::Task<void> ConnectivityRefreshCoordinator::refreshFirebaseBackedLists()
{
    CoordinatorState &state = coordinator();
    // Copies of a completer share its outcome, so this one stays good after the restart has
    // forgotten it.
    Completer<void> waiting;
    if (state.inFlight) {
        waiting = *state.inFlight;
    } else {
        state.inFlight = waiting;
        restartAll(state.starters, waiting);
    }
    co_await waiting;
}

void ConnectivityRefreshCoordinator::resetForTesting()
{
    coordinator() = CoordinatorState{};
}

} // namespace core
