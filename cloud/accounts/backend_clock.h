#pragma once

#include <QtGlobal>

#include <functional>

namespace cloud {

// The one clock by which the back end judges expiry, lockouts, throttles and recent sign-ins.
// Only test builds of the back end can move it (through AuthOperator); a client never can.
class BackendClock {
public:
    static qint64 nowMs();
#ifdef KORVALINE_CLOUD_TESTING
    // An empty function returns to the system clock.
    static void set(std::function<qint64()> nowMs);
#endif
};

} // namespace cloud
