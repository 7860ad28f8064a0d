#pragma once

#include "core/utils/while_alive.h"

#include <QCoroTask>

#include <exception>
#include <optional>
#include <type_traits>

namespace core {

// Awaits `task` and hands back its value or its failure instead of throwing. A loop awaits this
// and looks at `error`, so the try block around the co_await sits in this small coroutine and
// never inside the loop: the compiler we ship with mislays the frame of a coroutine whose loop
// holds a try block around co_await (the source-rule test keeps that shape out of the tree).
template <class T>
struct Caught {
    std::optional<T> value;
    std::exception_ptr error;
};

template <>
struct Caught<void> {
    std::exception_ptr error;
};

// OwnerGone is no failure: it passes on, and the coroutine awaiting this unwinds with it.
template <class T>
QCoro::Task<Caught<T>> caught(QCoro::Task<T> task)
{
    Caught<T> outcome;
    bool ownerGone = false;
    try {
        if constexpr (std::is_void_v<T>)
            co_await std::move(task);
        else
            outcome.value.emplace(co_await std::move(task));
    } catch (const OwnerGone &) {
        ownerGone = true;
    } catch (...) {
        outcome.error = std::current_exception();
    }
    if (ownerGone)
        throw OwnerGone{};
    co_return outcome;
}

} // namespace core
