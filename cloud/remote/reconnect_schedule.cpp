#include "cloud/remote/reconnect_schedule.h"

#include "cloud/remote/wire_protocol.h"

#include <QRandomGenerator>

#include <algorithm>

namespace cloud {

ReconnectSchedule::ReconnectSchedule()
    : ReconnectSchedule(Limits{wire::kReconnectFirstMs, wire::kReconnectMaxMs},
                        [] { return QRandomGenerator::global()->generateDouble(); })
{
}

ReconnectSchedule::ReconnectSchedule(Limits limits, Random random)
    : limits_(limits)
    , random_(std::move(random))
{
}

qint64 ReconnectSchedule::nextDelayMs()
{
    const int attempt = attempts_++;
    // A connection that was working is most likely back at once (a blip, or a server that
    // restarts quickly): no reason to make the user wait for the first try.
    if (attempt == 0)
        return 0;
    qint64 ceiling = limits_.firstDelayMs;
    for (int i = 1; i < attempt && ceiling < limits_.maxDelayMs; ++i)
        ceiling *= 2;
    ceiling = std::min(ceiling, limits_.maxDelayMs);
    const double part = std::clamp(random_ ? random_() : 0.0, 0.0, 1.0);
    return ceiling / 2 + qint64(double(ceiling - ceiling / 2) * part);
}

} // namespace cloud
