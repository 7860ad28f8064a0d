#pragma once

#include "cloud/cloud_export.h"
#include "cloud/documents/value.h"
#include "cloud/functions/callable_invoker.h"

#include <QCoroTask>
#include <QString>

#include <memory>

namespace cloud {

// One callable of the back end, called as the app's signed-in account.
class KORVALINE_CLOUD_EXPORT FunctionCall {
public:
    FunctionCall(std::shared_ptr<CallableInvoker> invoker, QString name);

    const QString &name() const noexcept { return name_; }
    // The callable's answer. Failures are BackEndException with plugin "functions" and the
    // codes "unauthenticated" (nobody signed in), "not-found" (no such callable), the handler's
    // own codes, or "internal". Each call is a new one, under an id of its own that the call
    // keeps across its retries of a lost connection.
    QCoro::Task<MapValue> call(MapValue data = {}) const;
    // The call named `callId`: the same id again is the same call, answered as it was the first
    // time and never run twice.
    QCoro::Task<MapValue> call(MapValue data, QString callId) const;

private:
    std::shared_ptr<CallableInvoker> invoker_;
    QString name_;
};

// The back end's callables as one app's client reaches them. Cheap to copy.
class KORVALINE_CLOUD_EXPORT BackEndFunctions {
public:
    explicit BackEndFunctions(std::shared_ptr<CallableInvoker> invoker);

    FunctionCall callable(const QString &name) const;

private:
    std::shared_ptr<CallableInvoker> invoker_;
};

} // namespace cloud
