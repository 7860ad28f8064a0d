#pragma once

#include "core/utils/completer.h"
#include "core/utils/timeout_exception.h"

#include <QCoroTask>

#include <chrono>
#include <exception>
#include <memory>

namespace core {

// The one source of time for the core's waits, limits and caches. Everything that waits (a
// pause between probes, the limit on an initialisation, the age of a verification) asks this
// clock, so a test can put a clock of its own in place and move time by hand instead of
// sleeping.
class AppClock {
public:
    virtual ~AppClock();

    // The process-wide clock: the system clock and event-loop timers unless a test set another.
    static AppClock &instance();
    // Tests: `clock` becomes the process-wide clock; null puts the system clock back.
    static void setInstanceForTesting(std::shared_ptr<AppClock> clock);

    // The local wall-clock time in microseconds since the epoch.
    virtual qint64 nowMicroseconds() const;
    // Completes after `duration` without blocking the event loop.
    virtual QCoro::Task<void> delay(std::chrono::milliseconds duration);

    // The outcome of `operation`, or TimeoutException when `limit` passes first. The operation
    // is not cancelled by the time-out: it runs on and its late outcome is dropped.
    template <class T>
    QCoro::Task<T> withTimeout(QCoro::Task<T> operation, std::chrono::milliseconds limit);

private:
    template <class T>
    static QCoro::Task<void> forwardOutcome(QCoro::Task<T> operation, Completer<T> completer);
    template <class T>
    static QCoro::Task<void> expireAfter(AppClock *clock, std::chrono::milliseconds limit,
                                         Completer<T> completer);
};

template <class T>
QCoro::Task<T> AppClock::withTimeout(QCoro::Task<T> operation, std::chrono::milliseconds limit)
{
    // Whichever completes the completer first decides; the other outcome is dropped.
    Completer<T> outcome;
    forwardOutcome(std::move(operation), outcome);
    if (!outcome.isCompleted())
        expireAfter(this, limit, outcome);
    co_return co_await outcome;
}

template <class T>
QCoro::Task<void> AppClock::forwardOutcome(QCoro::Task<T> operation, Completer<T> completer)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await operation;
            completer.complete();
        } else {
            completer.complete(co_await operation);
        }
    } catch (...) {
        completer.completeWithError(std::current_exception());
    }
}

template <class T>
QCoro::Task<void> AppClock::expireAfter(AppClock *clock, std::chrono::milliseconds limit,
                                        Completer<T> completer)
{
    co_await clock->delay(limit);
    completer.completeWithError(std::make_exception_ptr(TimeoutException()));
}

} // namespace core
