#include "cloud/functions/firebase_functions.h"

namespace cloud {

HttpsCallable::HttpsCallable(std::shared_ptr<CallableInvoker> invoker, QString name)
    : invoker_(std::move(invoker))
    , name_(std::move(name))
{
}

QCoro::Task<MapValue> HttpsCallable::call(MapValue data) const
{
    // Held by the frame: the callable object may go before the call ends.
    const std::shared_ptr<CallableInvoker> invoker = invoker_;
    co_return co_await invoker->invoke(name_, std::move(data));
}

FirebaseFunctions::FirebaseFunctions(std::shared_ptr<CallableInvoker> invoker)
    : invoker_(std::move(invoker))
{
}

HttpsCallable FirebaseFunctions::httpsCallable(const QString &name) const
{
    return HttpsCallable(invoker_, name);
}

} // namespace cloud
