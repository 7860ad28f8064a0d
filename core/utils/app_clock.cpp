/*
 * Chooses between the system clock and a replacement, and supplies the real time and the
 * event-loop wait.
 */
#include "core/utils/app_clock.h"

#include <QCoroTimer>

namespace core {

namespace {

std::shared_ptr<AppClock> &overrideClock()
{
    static std::shared_ptr<AppClock> clock;
    return clock;
}

} // namespace

AppClock::~AppClock() = default;

AppClock &AppClock::instance()
{
    // The system clock exists beside the override, so clearing the override needs no rebuilding.
    static AppClock systemClock;
    if (auto &clock = overrideClock())
        return *clock;
    return systemClock;
}

void AppClock::setInstanceForTesting(std::shared_ptr<AppClock> clock)
{
    // The previous override may be destroyed here, so no wait should still be using it.
    overrideClock() = std::move(clock);
}

qint64 AppClock::nowMicroseconds() const
{
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

QCoro::Task<void> AppClock::delay(std::chrono::milliseconds duration)
{
    co_await QCoro::sleepFor(duration);
}

} // namespace core
