#pragma once

#include "cloud/cloud_export.h"
#include "cloud/functions/call_ledger.h"
#include "cloud/documents/value.h"
#include "cloud/functions/callable_request.h"

#include <QCoroTask>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace cloud {

// The callables of the back end by name. The process that hosts the back end fills it at
// start-up (the application in embedded mode); the back end looks a name up for every call.
//
// A handler answers with a map or fails with BackEndException; its codes reach the caller as
// they are ("invalid-argument", "permission-denied", "not-found", "failed-precondition", ...).
// Any other failure reaches the caller as "internal" without its text, so a handler's inner
// details never leave the back end.
class KORVALINE_CLOUD_EXPORT FunctionRegistry {
public:
    using Callable = std::function<QCoro::Task<MapValue>(CallableRequest request)>;

    // A later registration of the same name replaces the earlier one.
    void registerCallable(const QString &name, Callable handler);
    void unregisterCallable(const QString &name);
    std::optional<Callable> find(const QString &name) const;
    QStringList names() const;
    // The calls of these callables, exactly once for every invoker that runs them.
    const std::shared_ptr<CallLedger> &calls() const { return calls_; }

private:
    mutable QMutex mutex_;
    std::map<QString, Callable> callables_;
    const std::shared_ptr<CallLedger> calls_ = std::make_shared<CallLedger>();
};

} // namespace cloud
