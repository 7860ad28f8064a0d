/*
 * Gives the time in milliseconds since the epoch from the system clock, or in test builds from a
 * replaceable function kept in one static slot while it is non-empty.
 */
#include "cloud/accounts/backend_clock.h"

#include <QDateTime>

namespace cloud {

#ifdef KORVALINE_CLOUD_TESTING

namespace {

std::function<qint64()> &override()
{
    static std::function<qint64()> clock;
    return clock;
}

} // namespace

qint64 BackendClock::nowMs()
{
    const auto &clock = override();
    return clock ? clock() : QDateTime::currentMSecsSinceEpoch();
}

void BackendClock::set(std::function<qint64()> nowMs)
{
    override() = std::move(nowMs);
}

#else

qint64 BackendClock::nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

#endif

} // namespace cloud
