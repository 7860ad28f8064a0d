// Runs a coroutine to its end on the calling thread's event loop, so a benchmark body can drive the
// asynchronous store API one step at a time. A failure inside the task is thrown again here.
#pragma once

#include <QCoroTask>

#include <exception>
#include <optional>
#include <utility>

namespace bench {

template<class T>
T await(QCoro::Task<T> task)
{
    std::optional<T> result;
    std::exception_ptr error;
    QCoro::waitFor([](QCoro::Task<T> t, std::optional<T> &out, std::exception_ptr &failure) -> QCoro::Task<> {
        try {
            out = co_await std::move(t);
        } catch (...) {
            failure = std::current_exception();
        }
    }(std::move(task), result, error));
    if (error)
        std::rethrow_exception(error);
    return std::move(*result);
}

inline void await(QCoro::Task<> task)
{
    await([](QCoro::Task<> t) -> QCoro::Task<bool> {
        co_await std::move(t);
        co_return true;
    }(std::move(task)));
}

} // namespace bench
