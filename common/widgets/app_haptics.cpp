/*
 * Sends haptic requests to a replaceable platform function, all through request(), which finishes
 * without suspending when none is set. Debounced clicks and counter taps first pass a throttle,
 * each with its own timestamp, so one does not silence the other. The timestamps, the burst flag
 * and the two replaceable functions live in one state shared by the whole process.
 */
#include "common/common_namespace.h"
#include "common/widgets/app_haptics.h"

#include <QCoroTimer>
#include <QElapsedTimer>

namespace common {

namespace {

struct HapticsState {
    // Empty until the first accepted click, which is therefore never throttled.
    std::optional<qint64> lastDebouncedClick;
    std::optional<qint64> lastCounterTap;
    bool burstRunning = false;
    AppHaptics::Platform platform;
    AppHaptics::Clock clock;
};

HapticsState &state()
{
    static HapticsState s;
    return s;
}

qint64 now()
{
    if (state().clock)
        return state().clock();
    // Started by the first call that needs it, so readings count from that moment.
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.nsecsElapsed() / 1000;
}

constexpr qint64 kSelectionGapMicros = 55'000;
constexpr qint64 kCounterGapMicros = 70'000;

} // namespace

void AppHaptics::setPlatform(Platform platform)
{
    state().platform = std::move(platform);
}

void AppHaptics::setClock(Clock clock)
{
    state().clock = std::move(clock);
}

void AppHaptics::reset()
{
    state().lastDebouncedClick.reset();
    state().lastCounterTap.reset();
    state().burstRunning = false;
}

QCoro::Task<> AppHaptics::request(Kind kind)
{
    if (state().platform)
        co_await state().platform(kind);
}

// Only accepted calls move the timestamp, so a stream of quick calls is thinned out, not silenced.
// With a gap of 55,000, calls at 0, 40,000 and 60,000 give pass, drop, pass.
bool AppHaptics::throttled(std::optional<qint64> &last, qint64 minimumGapMicros)
{
    const qint64 t = now();
    if (last && t - *last < minimumGapMicros)
        return true;
    last = t;
    return false;
}

QCoro::Task<> AppHaptics::selection()
{
    co_await request(Kind::selectionClick);
}

QCoro::Task<> AppHaptics::selectionDebounced()
{
    if (throttled(state().lastDebouncedClick, kSelectionGapMicros))
        co_return;
    co_await request(Kind::selectionClick);
}

QCoro::Task<> AppHaptics::counterTap()
{
    if (throttled(state().lastCounterTap, kCounterGapMicros))
        co_return;
    co_await request(Kind::selectionClick);
}

QCoro::Task<> AppHaptics::warning()
{
    co_await request(Kind::warning);
}

QCoro::Task<> AppHaptics::success()
{
    co_await request(Kind::success);
}

QCoro::Task<> AppHaptics::errorBurst()
{
    // A burst requested while another is running is dropped, not queued.
    if (state().burstRunning)
        co_return;
    state().burstRunning = true;
    try {
        for (int i = 0; i < 4; ++i) {
            co_await request(Kind::lightImpact);
            // No pause follows the last impact: four impacts have three pauses, 135 ms in all.
            if (i < 3)
                co_await QCoro::sleepFor(std::chrono::milliseconds(45));
        }
    } catch (...) {
        // Cleared on failure too; otherwise each later burst would be refused until reset().
        state().burstRunning = false;
        throw;
    }
    state().burstRunning = false;
}

} // namespace common
