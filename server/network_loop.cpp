#include "server/network_loop.h"

#include "cloud/accounts/account_client.h"
#include "cloud/accounts/account_store.h"
#include "cloud/accounts/request_source.h"
#include "cloud/documents/document_engine.h"
#include "cloud/remote/wire_codec.h"
#include "server/connection_identity.h"
#include "server/korvaline_server.h"
#include "server/server_connection.h"
#include "server/server_log.h"

#include <QSslSocket>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>

#include <sys/socket.h>
#include <unistd.h>

namespace server {

namespace {

// A client's bytes the system holds for one connection before its sender waits: enough for a
// local network at full speed, and a bound on what one read hands to the TLS layer.
constexpr int kReceiveBufferBytes = 256 * 1024;

} // namespace

QByteArray FanOutBatch::documentText(const cloud::StoredDocument &doc) const
{
    auto key = std::make_tuple(doc.path, doc.version, doc.updateTime.microsecondsSinceEpoch());
    {
        std::lock_guard lock(mutex_);
        const auto found = texts_.find(key);
        if (found != texts_.end())
            return found->second;
    }
    // Written outside the lock: two threads may both write a document out, never wait on it.
    QByteArray text = cloud::WireCodec::encodeDocumentText(doc);
    std::lock_guard lock(mutex_);
    return texts_.emplace(std::move(key), std::move(text)).first->second;
}

NetworkLoop::NetworkLoop(KorvalineServer &server, QSslConfiguration ssl, std::shared_ptr<cloud::DocumentEngine> engine,
                         std::shared_ptr<cloud::AccountStore> accounts)
    : server_(server)
    , ssl_(std::move(ssl))
    , engine_(std::move(engine))
    , accounts_(std::move(accounts))
    , handshakeTimeoutMs_(server.timeouts().handshakeTimeoutMs)
    , taken_(server.batchesPublished())
    , toldGroups_(server.groupsLanded())
{
    verifier_ = std::make_shared<cloud::AccountClient>(accounts_, server.mailer());
    verifier_->setHashingPool(&server.hashers());
    callers_ = std::make_shared<KnownCallers>();
}

NetworkLoop::~NetworkLoop()
{
    // The sockets still in their handshake go with the loop's members; their places with them.
    for (const auto &[peer, handshake] : handshaking_)
        QObject::disconnect(handshake.socket, &QObject::destroyed, this, nullptr);
}

void NetworkLoop::adopt(qintptr descriptor)
{
    if (quiescent_) {
        ::close(int(descriptor));
        return;
    }
    if (!upgrader_) {
        upgrader_ = std::make_unique<QWebSocketServer>(QStringLiteral("korvaline-server"), QWebSocketServer::NonSecureMode);
        upgrader_->setHandshakeTimeout(int(handshakeTimeoutMs_));
        connect(upgrader_.get(), &QWebSocketServer::newConnection, this, &NetworkLoop::upgraded);
        connect(upgrader_.get(), &QWebSocketServer::serverError, this, [](QWebSocketProtocol::CloseCode code) {
            ServerLog::event("handshake-failed", {{"closeCode", QString::number(int(code))}});
        });
    }
    // What a client sent is taken from the system in steps of at most this much. Under TLS each
    // step passes whole through a buffer of the encryption library that never shrinks again for
    // as long as the connection lasts: with the system's own growing window, one large request
    // left megabytes there in every connection that sent one.
    const int receiveBuffer = kReceiveBufferBytes;
    ::setsockopt(int(descriptor), SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    auto *tls = new QSslSocket(this);
    if (!tls->setSocketDescriptor(descriptor)) {
        delete tls;
        ::close(int(descriptor));
        return;
    }
    // Counted from the first byte: a peer that opens sockets and never finishes a handshake
    // holds its places as any connection does, and beyond the caps it is not served at all.
    const QString source = cloud::RequestSource::of(tls->peerAddress());
    if (const char *refused = server_.admit(source)) {
        ServerLog::event("connection-refused", {{"peer", tls->peerAddress().toString()}, {"reason", QString::fromLatin1(refused)}});
        tls->abort();
        delete tls;
        return;
    }
    const std::pair<QString, quint16> peer{tls->peerAddress().toString(), tls->peerPort()};
    handshaking_[peer] = Handshake{tls, source};
    // Until its connection takes the place over, the socket's end frees it, whatever ends it.
    connect(tls, &QObject::destroyed, this, [this, peer, tls] {
        const auto it = handshaking_.find(peer);
        if (it == handshaking_.end() || it->second.socket != tls)
            return;
        server_.release(it->second.source);
        handshaking_.erase(it);
    });
    tls->setSslConfiguration(ssl_);
    // Until the TLS handshake is done the socket is this loop's; then the WebSocket upgrade's.
    const auto failed = [tls] {
        if (!tls->isEncrypted())
            tls->deleteLater();
    };
    connect(tls, &QSslSocket::sslErrors, this, [](const QList<QSslError> &errors) {
        ServerLog::event("tls-failed", {{"errors", QString::number(errors.size())}});
    });
    connect(tls, &QAbstractSocket::errorOccurred, this, [tls, failed](QAbstractSocket::SocketError error) {
        if (error == QAbstractSocket::SslHandshakeFailedError)
            ServerLog::event("tls-failed", {{"errors", QStringLiteral("1")}});
        failed();
    });
    connect(tls, &QAbstractSocket::disconnected, this, failed);
    connect(tls, &QSslSocket::encrypted, this, [this, tls] {
        disconnect(tls, &QSslSocket::sslErrors, this, nullptr);
        disconnect(tls, &QAbstractSocket::errorOccurred, this, nullptr);
        disconnect(tls, &QAbstractSocket::disconnected, this, nullptr);
        disconnect(tls, &QSslSocket::encrypted, this, nullptr);
        upgrader_->handleConnection(tls);
        // The upgrade request may have come with the last handshake bytes, before anyone read.
        if (tls->bytesAvailable() > 0)
            QMetaObject::invokeMethod(tls, &QIODevice::readyRead, Qt::QueuedConnection);
    });
    // One limit for the whole handshake, TLS and upgrade together: a peer that stops half-way
    // through either is cut off when it runs out.
    QTimer::singleShot(int(handshakeTimeoutMs_), tls, [this, peer, tls] {
        const auto it = handshaking_.find(peer);
        if (it == handshaking_.end() || it->second.socket != tls)
            return;
        ServerLog::event("handshake-timeout", {{"peer", peer.first}});
        tls->abort();
        tls->deleteLater();
    });
    tls->startServerEncryption();
}

quint64 NetworkLoop::groupsLanded() const
{
    return server_.groupsLanded();
}

void NetworkLoop::setHandshakeTimeout(qint64 milliseconds)
{
    handshakeTimeoutMs_ = milliseconds;
    if (upgrader_)
        upgrader_->setHandshakeTimeout(int(milliseconds));
}

void NetworkLoop::upgraded()
{
    while (QWebSocket *socket = upgrader_->nextPendingConnection()) {
        // The place its handshake held goes over to the connection.
        const auto handshake = handshaking_.find({socket->peerAddress().toString(), socket->peerPort()});
        const bool admitted = handshake != handshaking_.end();
        const QString source = admitted ? handshake->second.source : cloud::RequestSource::of(socket->peerAddress());
        // The socket the WebSocket frames its messages on, which the replies are written to.
        QTcpSocket *const transport = admitted ? qobject_cast<QTcpSocket *>(handshake->second.socket) : nullptr;
        if (admitted)
            handshaking_.erase(handshake);
        const char *refused = quiescent_ ? "stopping" : (admitted ? nullptr : server_.admit(source));
        if (refused && admitted)
            server_.release(source);
        if (refused) {
            // Closed before it has a connection of its own: it holds no listener, no store handle
            // and no sign-in, and the clients already here never notice.
            ServerLog::event("connection-refused", {{"peer", socket->peerAddress().toString()}, {"reason", QString::fromLatin1(refused)}});
            socket->setParent(this);
            connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
            socket->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("Too many connections; try again later."));
            // A peer that never answers the close is cut off all the same.
            QTimer::singleShot(int(handshakeTimeoutMs_), socket, [socket] { socket->abort(); });
            continue;
        }
        auto *connection = new ServerConnection(server_.nextConnectionNumber(), socket, transport, server_, *this);
        connections_.emplace(connection->number(), connection);
        connect(connection, &ServerConnection::finished, this, [this](int finished) {
            const auto it = connections_.find(finished);
            if (it == connections_.end())
                return;
            server_.release(it->second->source());
            it->second->deleteLater();
            connections_.erase(it);
        });
    }
}

QByteArray NetworkLoop::documentText(const cloud::StoredDocument &doc) const
{
    if (!delivering_)
        return cloud::WireCodec::encodeDocumentText(doc);
    return delivering_->documentText(doc);
}

void NetworkLoop::catchUp()
{
    if (catchingUp_ || server_.batchesPublished() <= taken_)
        return;
    catchingUp_ = true;
    quint64 last = taken_;
    const std::vector<std::shared_ptr<const FanOutBatch>> batches = server_.batchesAfter(taken_, last);
    taken_ = last;
    for (const std::shared_ptr<const FanOutBatch> &batch : batches)
        deliver(*batch);
    catchingUp_ = false;
    resumeTold();
}

void NetworkLoop::deliver(const FanOutBatch &batch)
{
    if (batch.hasChanges) {
        std::vector<QPointer<ServerConnection>> listening;
        for (const auto &entry : connections_) {
            if (entry.second->listens())
                listening.emplace_back(entry.second);
        }
        delivering_ = &batch;
        for (const QPointer<ServerConnection> &connection : listening) {
            if (connection)
                connection->deliver(batch.changes);
        }
        delivering_ = nullptr;
    }
    toldGroups_ = std::max(toldGroups_, batch.groups);
}

void NetworkLoop::wait(quint64 group, std::coroutine_handle<> waiting)
{
    waiting_.emplace(group, waiting);
    interest_.fetch_add(1);
    // Counted before looking: a fan-out published meanwhile either is seen here or sees the
    // count and wakes this loop.
    if (server_.batchesPublished() > taken_)
        QMetaObject::invokeMethod(this, &NetworkLoop::catchUp, Qt::QueuedConnection);
}

void NetworkLoop::resumeTold()
{
    // Taken out first: a commit resumed here may await again before this returns.
    std::vector<std::coroutine_handle<>> ready;
    while (!waiting_.empty() && (stopped_ || waiting_.begin()->first <= toldGroups_)) {
        ready.push_back(waiting_.begin()->second);
        waiting_.erase(waiting_.begin());
        interest_.fetch_sub(1);
    }
    for (std::coroutine_handle<> waiting : ready)
        waiting.resume();
}

void NetworkLoop::quiesce()
{
    quiescent_ = true;
    upgrader_.reset();
    for (const auto &entry : connections_)
        entry.second->stopServing();
}

void NetworkLoop::stop()
{
    // The commits the writer answered while stopping: their pushes, then their answers.
    catchUp();
    quiesce();
    // Taken out of the map first: closing a connection reports its end, which looks the
    // connection up there.
    const std::map<int, ServerConnection *> connections = std::exchange(connections_, {});
    for (const auto &entry : connections) {
        server_.release(entry.second->source());
        delete entry.second;
    }
    // Whatever still waits for a fan-out hears none: its connection is gone.
    stopped_ = true;
    resumeTold();
    // Sockets still in their TLS handshake, and refused ones still closing.
    qDeleteAll(findChildren<QObject *>(Qt::FindDirectChildrenOnly));
}

} // namespace server
