/*
 * Keeps a map from name to handler under one mutex, so registering, removing and looking up may
 * come from different threads.
 */
#include "cloud/functions/function_registry.h"

namespace cloud {

void FunctionRegistry::registerCallable(const QString &name, Callable handler)
{
    QMutexLocker lock(&mutex_);
    callables_[name] = std::move(handler);
}

void FunctionRegistry::unregisterCallable(const QString &name)
{
    QMutexLocker lock(&mutex_);
    callables_.erase(name);
}

std::optional<FunctionRegistry::Callable> FunctionRegistry::find(const QString &name) const
{
    QMutexLocker lock(&mutex_);
    const auto found = callables_.find(name);
    if (found == callables_.end())
        return std::nullopt;
    // A copy goes out, so the caller runs the handler without the lock, and unregistering the name
    // leaves that copy usable.
    return found->second;
}

QStringList FunctionRegistry::names() const
{
    QMutexLocker lock(&mutex_);
    QStringList names;
    for (const auto &entry : callables_)
        names << entry.first;
    return names;
}

} // namespace cloud
