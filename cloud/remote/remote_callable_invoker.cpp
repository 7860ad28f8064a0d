#include "cloud/remote/remote_callable_invoker.h"

#include "cloud/functions/functions_constants.h"
#include "cloud/remote/wire_codec.h"
#include "cloud/remote/wire_protocol.h"

namespace cloud {

namespace {

const QString kPlugin = QString::fromLatin1(functions::kPlugin);

// Built outside the coroutine: GCC 12 cannot compile a braced QJsonObject inside one.
QJsonObject callRequest(const QString &name, const QString &callId, const MapValue &data)
{
    QJsonObject request;
    request.insert(QStringLiteral("name"), name);
    request.insert(QStringLiteral("callId"), callId);
    request.insert(QStringLiteral("data"), WireCodec::encodeFields(data));
    return request;
}

// The first sending: its reply, or none when the connection went with it.
QCoro::Task<std::optional<QJsonObject>> sendOnce(std::shared_ptr<BackendConnection> connection, QJsonObject request)
{
    std::optional<QJsonObject> reply;
    try {
        QCoro::Task<QJsonObject> requesting = connection->request(kPlugin, QString::fromLatin1(wire::kOpCall), request);
        reply = co_await requesting;
    } catch (const BackendConnection::ConnectionLost &) {
    }
    co_return reply;
}

} // namespace

RemoteCallableInvoker::RemoteCallableInvoker(std::shared_ptr<BackendConnection> connection)
    : connection_(std::move(connection))
{
}

QCoro::Task<MapValue> RemoteCallableInvoker::invoke(QString name, MapValue data, QString callId)
{
    const std::shared_ptr<BackendConnection> connection = connection_;
    const QJsonObject request = callRequest(name, callId, data);
    QCoro::Task<std::optional<QJsonObject>> sending = sendOnce(connection, request);
    std::optional<QJsonObject> reply = co_await sending;
    if (!reply) {
        // The server may have run it: the same call again, under the same id, is answered with
        // what the first one did (or runs it now if it never arrived).
        QCoro::Task<std::optional<QJsonObject>> asking = connection->askUntilAnswered(kPlugin, QString::fromLatin1(wire::kOpCall), request);
        reply = co_await asking;
    }
    if (!reply) {
        throw BackEndException(kPlugin, QString::fromLatin1(codes::kUnavailable),
                                QStringLiteral("The connection to the server %1 was lost before it answered; the change %2.")
                                    .arg(connection->url().toString(QUrl::RemoveUserInfo), QLatin1String(kOutcomeUnknownWords)));
    }
    co_return WireCodec::decodeFields(reply->value(QStringLiteral("data")));
}

} // namespace cloud
