#pragma once

#include <QCoroTask>

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace core {

// A value that arrives later, completed once from plain code and awaited by any number of
// coroutines. It is how a callback, a signal or a timer hands its outcome to a coroutine, and
// how two outcomes race each other (whichever completes first wins; later completions are
// ignored). Waiters resume synchronously inside `complete`, on the thread that completes.
template <class T>
class Completer {
    using Stored = std::conditional_t<std::is_void_v<T>, bool, T>;

    struct State {
        bool done = false;
        std::optional<Stored> value;
        std::exception_ptr error;
        std::vector<std::coroutine_handle<>> waiters;

        void resumeWaiters()
        {
            auto waiting = std::exchange(waiters, {});
            for (auto handle : waiting)
                handle.resume();
        }
    };

public:
    Completer()
        : state_(std::make_shared<State>())
    {
    }

    bool isCompleted() const { return state_->done; }

    // False when the completer had already been completed.
    template <class... Args>
    bool complete(Args &&...args)
    {
        if (state_->done)
            return false;
        auto keep = state_;
        keep->done = true;
        if constexpr (std::is_void_v<T>)
            keep->value.emplace(true);
        else
            keep->value.emplace(std::forward<Args>(args)...);
        keep->resumeWaiters();
        return true;
    }

    bool completeWithError(std::exception_ptr error)
    {
        if (state_->done)
            return false;
        auto keep = state_;
        keep->done = true;
        keep->error = std::move(error);
        keep->resumeWaiters();
        return true;
    }

    struct Awaiter {
        std::shared_ptr<State> state;

        bool await_ready() const noexcept { return state->done; }
        void await_suspend(std::coroutine_handle<> handle) { state->waiters.push_back(handle); }
        T await_resume()
        {
            if (state->error)
                std::rethrow_exception(state->error);
            if constexpr (!std::is_void_v<T>)
                return *state->value;
        }
    };

    Awaiter operator co_await() const { return Awaiter{state_}; }

private:
    std::shared_ptr<State> state_;
};

} // namespace core
