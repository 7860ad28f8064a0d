#include "cloud/functions/back_end_functions.h"

#include <QUuid>

namespace cloud {

FunctionCall::FunctionCall(std::shared_ptr<CallableInvoker> invoker, QString name)
    : invoker_(std::move(invoker))
    , name_(std::move(name))
{
}

QCoro::Task<MapValue> FunctionCall::call(MapValue data) const
{
    return call(std::move(data), QUuid::createUuid().toString(QUuid::WithoutBraces));
}

QCoro::Task<MapValue> FunctionCall::call(MapValue data, QString callId) const
{
    // Held by the frame: the callable object may go before the call ends. The answer is named
    // before it is returned: GCC 12 mishandles a coroutine's parameters in `co_return co_await`.
    const std::shared_ptr<CallableInvoker> invoker = invoker_;
    QCoro::Task<MapValue> calling = invoker->invoke(name_, std::move(data), std::move(callId));
    MapValue answer = co_await calling;
    co_return answer;
}

BackEndFunctions::BackEndFunctions(std::shared_ptr<CallableInvoker> invoker)
    : invoker_(std::move(invoker))
{
}

FunctionCall BackEndFunctions::callable(const QString &name) const
{
    return FunctionCall(invoker_, name);
}

} // namespace cloud
