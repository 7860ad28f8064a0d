#pragma once

#include <QCoroTask>

namespace core {

// Starts an update of the application where the platform offers one. On the desktop nothing can
// be started from inside the app, so the answer is always "not started".
class ForcedAppUpdateService {
public:
    static ForcedAppUpdateService &instance();

    // True when an update was started.
    QCoro::Task<bool> startUpdate();
};

} // namespace core
