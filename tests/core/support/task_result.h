#pragma once

#include "tests/support/test_support.h"

#include <QCoroTask>

#include <exception>
#include <optional>
#include <stdexcept>
#include <type_traits>

// The outcome of a task: its value, or its error rethrown. Events are processed until it has
// finished (bounded, so a task that never finishes fails the test instead of hanging it).
// QCoro::waitFor is not used because it never returns when the task fails.
template <class T>
T resultOf(QCoro::Task<T> &task, int timeoutMs = testsupport::kWaitCeilingMs)
{
    if (!testsupport::waitUntil([&] { return task.isReady(); }, timeoutMs))
        throw std::logic_error("the task did not finish");
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> value{};
    std::exception_ptr error;
    auto take = [&]() -> QCoro::Task<void> {
        try {
            if constexpr (std::is_void_v<T>)
                co_await task;
            else
                value.emplace(co_await task);
        } catch (...) {
            error = std::current_exception();
        }
    };
    auto taking = take(); // the task has finished, so this runs to its end at once
    if (error)
        std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*value);
}

template <class T>
T resultOf(QCoro::Task<T> &&task, int timeoutMs = testsupport::kWaitCeilingMs)
{
    return resultOf(task, timeoutMs);
}
