#include "cloud/remote/remote_callable_invoker.h"

#include "cloud/functions/functions_constants.h"
#include "cloud/remote/wire_codec.h"
#include "cloud/remote/wire_protocol.h"

namespace cloud {

RemoteCallableInvoker::RemoteCallableInvoker(std::shared_ptr<BackendConnection> connection)
    : connection_(std::move(connection))
{
}

QCoro::Task<MapValue> RemoteCallableInvoker::invoke(QString name, MapValue data)
{
    const std::shared_ptr<BackendConnection> connection = connection_;
    QJsonObject request;
    request.insert(QStringLiteral("name"), name);
    request.insert(QStringLiteral("data"), WireCodec::encodeFields(data));
    const QJsonObject reply = co_await connection->request(QString::fromLatin1(functions::kPlugin), QString::fromLatin1(wire::kOpCall), request);
    co_return WireCodec::decodeFields(reply.value(QStringLiteral("data")));
}

} // namespace cloud
