#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

namespace core {

// Thrown into a coroutine at the co_await where it learns that its owner was destroyed while it
// waited. The coroutine unwinds from there: its locals are destroyed, its frame is freed, and no
// line after that co_await runs. It is not a std::exception, so a handler for failures lets it
// pass; DetachedTask ends on it without a report and caught() passes it on rather than turning
// it into a failure. A catch (...) in a coroutine it travels up through must pass it on as well,
// or a widget that has gone would be told of an error.
struct OwnerGone {};

namespace detail {

template <class Awaitable>
using AwaitedValue = QCoro::detail::awaitable_return_type_t<std::remove_cvref_t<
    decltype(std::declval<QCoro::detail::TaskPromiseBase &>().await_transform(std::declval<Awaitable>()))>>;

template <class>
inline constexpr bool isTask = false;
template <class T>
inline constexpr bool isTask<QCoro::Task<T>> = true;

template <class Awaitable>
QCoro::Task<AwaitedValue<Awaitable>> awaitedAsTask(Awaitable awaitable)
{
    if constexpr (std::is_void_v<AwaitedValue<Awaitable>>) {
        co_await std::move(awaitable);
    } else {
        // Into a local first: GCC 12 destroys a coroutine's parameter twice after `co_return co_await`.
        AwaitedValue<Awaitable> value = co_await std::move(awaitable);
        co_return value;
    }
}

} // namespace detail

// Awaits `task` for a coroutine of `owner` (a QObject, alive when this is called): the task's
// value or its failure while the owner lives, OwnerGone once the owner was destroyed before the
// task ended, whatever the task ended with. The task is not stopped; it runs to its end as it
// would have without an owner.
template <class T>
QCoro::Task<T> whileAlive(const QObject *owner, QCoro::Task<T> task)
{
    const QPointer<const QObject> alive(owner);
    std::optional<T> value;
    std::exception_ptr failure;
    try {
        value.emplace(co_await std::move(task));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive)
        throw OwnerGone{};
    if (failure)
        std::rethrow_exception(failure);
    T result = std::move(*value);
    co_return result;
}

QCoro::Task<void> whileAlive(const QObject *owner, QCoro::Task<void> task);

// The same for whatever else a coroutine awaits: a future, a signal, a timer, a Completer.
template <class Awaitable>
    requires(!detail::isTask<std::remove_cvref_t<Awaitable>>)
QCoro::Task<detail::AwaitedValue<std::remove_cvref_t<Awaitable>>> whileAlive(const QObject *owner,
                                                                              Awaitable &&awaitable)
{
    return whileAlive(owner, detail::awaitedAsTask<std::remove_cvref_t<Awaitable>>(std::forward<Awaitable>(awaitable)));
}

// For a caller that is not the owner and carries on after the owner went, as it did when such a
// coroutine simply returned: the coroutine's value, or `fallback` once it ended with OwnerGone.
// Failures pass on unchanged.
template <class T>
QCoro::Task<T> orIfOwnerGone(QCoro::Task<T> task, T fallback)
{
    std::optional<T> value;
    try {
        value.emplace(co_await std::move(task));
    } catch (const OwnerGone &) {
    }
    T result = value ? std::move(*value) : std::move(fallback);
    co_return result;
}

QCoro::Task<void> quietIfOwnerGone(QCoro::Task<void> task);

} // namespace core
