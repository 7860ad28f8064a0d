/*
 * The forms for tasks without a value. A failure is held back until the owner has been checked, so
 * OwnerGone takes precedence over whatever the task threw.
 */
#include "core/utils/while_alive.h"

namespace core {

QCoro::Task<void> whileAlive(const QObject *owner, QCoro::Task<void> task)
{
    const QPointer<const QObject> alive(owner);
    std::exception_ptr failure;
    try {
        co_await std::move(task);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive)
        throw OwnerGone{};
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<void> quietIfOwnerGone(QCoro::Task<void> task)
{
    try {
        co_await std::move(task);
    } catch (const OwnerGone &) {
    }
}

} // namespace core
