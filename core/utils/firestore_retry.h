#pragma once

#include "cloud/back_end_exception.h"
#include "core/utils/app_clock.h"

#include <QCoroTask>

#include <chrono>
#include <exception>
#include <optional>
#include <type_traits>

namespace core {

// Repeats a back-end operation that failed for a reason that usually clears up by itself (the
// server was briefly unavailable, too slow, overloaded, or a transaction collided). Three
// attempts in all, 300 ms after the first failure and 600 ms after the second. Any other
// failure, and the last one, reaches the caller unchanged.
class FirestoreRetry {
public:
    static constexpr int kMaxAttempts = 3;
    static constexpr std::chrono::milliseconds kFirstPause{300};

    // `action` starts the operation afresh on every call and returns its pending result.
    template <class Action>
    static auto run(Action action) -> std::invoke_result_t<Action>;

    static bool isTransient(const cloud::BackEndException &error);

private:
    template <class T>
    using Outcome = std::conditional_t<std::is_void_v<T>, bool, std::optional<T>>;

    // One attempt, its failure handed back in `error`. Kept apart from the loop in `run`: GCC 12
    // miscompiles coroutine frames that hold a try block around co_await inside a loop.
    template <class T, class Action>
    static QCoro::Task<Outcome<T>> attempt(Action &action, std::exception_ptr &error);

    // Rethrows `error` unless it is a transient back-end failure with attempts left.
    static void rethrowUnlessRetried(const std::exception_ptr &error, int attempt);
};

template <class Action>
auto FirestoreRetry::run(Action action) -> std::invoke_result_t<Action>
{
    using T = typename std::invoke_result_t<Action>::value_type;
    for (int attempt = 1;; ++attempt) {
        std::exception_ptr error;
        if constexpr (std::is_void_v<T>) {
            co_await FirestoreRetry::attempt<T>(action, error);
            if (!error)
                co_return;
        } else {
            std::optional<T> result = co_await FirestoreRetry::attempt<T>(action, error);
            if (!error)
                co_return std::move(*result);
        }
        // The very same exception object is rethrown, so the caller sees exactly what it would
        // have seen without retries.
        rethrowUnlessRetried(error, attempt);
        co_await AppClock::instance().delay(kFirstPause * (1 << (attempt - 1)));
    }
}

template <class T, class Action>
QCoro::Task<FirestoreRetry::Outcome<T>> FirestoreRetry::attempt(Action &action, std::exception_ptr &error)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await action();
            co_return true;
        } else {
            std::optional<T> result(co_await action());
            co_return result;
        }
    } catch (...) {
        error = std::current_exception();
    }
    co_return Outcome<T>{};
}

} // namespace core
