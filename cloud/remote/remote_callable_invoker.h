#pragma once

#include "cloud/cloud_export.h"
#include "cloud/functions/callable_invoker.h"
#include "cloud/remote/backend_connection.h"

#include <memory>

namespace cloud {

// Calls the callables that the firm's server hosts, as the connection's signed-in account.
// A call cut off by a lost connection is sent again under its id on the next connection until
// the server answers (the server runs it once and answers every retry with the first answer);
// only a server that stays away (wire::kOutcomeWaitMs) leaves it failing "unavailable", with the
// caller told that the change may not have been saved.
class KORVALINE_CLOUD_EXPORT RemoteCallableInvoker : public CallableInvoker {
public:
    explicit RemoteCallableInvoker(std::shared_ptr<BackendConnection> connection);

    QCoro::Task<MapValue> invoke(QString name, MapValue data, QString callId) override;

private:
    std::shared_ptr<BackendConnection> connection_;
};

} // namespace cloud
