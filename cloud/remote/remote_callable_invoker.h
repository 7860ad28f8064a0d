#pragma once

#include "cloud/cloud_export.h"
#include "cloud/functions/callable_invoker.h"
#include "cloud/remote/backend_connection.h"

#include <memory>

namespace cloud {

// Calls the callables that the firm's server hosts, as the connection's signed-in account.
// A call cut off by a lost connection fails "unavailable": the caller cannot know whether it ran.
class KORVALINE_CLOUD_EXPORT RemoteCallableInvoker : public CallableInvoker {
public:
    explicit RemoteCallableInvoker(std::shared_ptr<BackendConnection> connection);

    QCoro::Task<MapValue> invoke(QString name, MapValue data) override;

private:
    std::shared_ptr<BackendConnection> connection_;
};

} // namespace cloud
