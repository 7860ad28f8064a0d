#pragma once

#include <functional>

namespace host {

// Runs `onTerminate` on the event loop when the process is asked to end (SIGTERM, as a desktop
// session sends at logout), so the program can leave the way a closed window does instead of
// dying where it stands. Only the first request is handled this way; a second one ends the
// process at once. Does nothing where the platform has no such signal.
void RunOnTerminationRequest(std::function<void()> onTerminate);

} // namespace host
