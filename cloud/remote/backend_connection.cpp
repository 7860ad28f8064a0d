#include "cloud/remote/backend_connection.h"

#include "cloud/remote/wire_codec.h"
#include "cloud/remote/wire_protocol.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslError>
#include <QWebSocket>

#include <QCoroTimer>

#include <algorithm>
#include <chrono>

namespace cloud {

namespace {

// One-field request bodies, built outside the coroutines: GCC 12 cannot compile a braced
// QJsonObject inside one.
QJsonObject one(const QString &key, const QJsonValue &value)
{
    QJsonObject out;
    out.insert(key, value);
    return out;
}

BackEndException unreachable(const QString &plugin, const QUrl &url)
{
    return BackEndException(plugin, QString::fromLatin1(codes::kUnavailable),
                             QStringLiteral("The server %1 is out of reach.").arg(url.toString(QUrl::RemoveUserInfo)));
}

} // namespace

BackendConnection::BackendConnection(QUrl url, QString pinnedSha256, QObject *parent)
    : BackendConnection(std::move(url), std::move(pinnedSha256), ReconnectSchedule(), parent)
{
}

BackendConnection::BackendConnection(QUrl url, QString pinnedSha256, ReconnectSchedule schedule, QObject *parent)
    : QObject(parent)
    , url_(std::move(url))
    , pin_(QByteArray::fromHex(pinnedSha256.remove(QLatin1Char(':')).trimmed().toLatin1()))
    , schedule_(std::move(schedule))
{
    reconnect_.setSingleShot(true);
    connect(&reconnect_, &QTimer::timeout, this, &BackendConnection::connectNow);
    attemptDeadline_.setSingleShot(true);
    attemptDeadline_.setInterval(int(wire::kConnectTimeoutMs));
    connect(&attemptDeadline_, &QTimer::timeout, this, [this] {
        if (state_ != State::Connecting)
            return;
        if (socket_)
            socket_->abort();
        onDisconnected();
    });
    ping_.setInterval(int(wire::kPingIntervalMs));
    connect(&ping_, &QTimer::timeout, this, [this] {
        if (socket_ && state_ == State::Ready) {
            socket_->ping();
            if (!pongDeadline_.isActive())
                pongDeadline_.start();
        }
    });
    // A connection whose peer went silent (a half-open one) is abandoned and made anew.
    pongDeadline_.setSingleShot(true);
    pongDeadline_.setInterval(int(wire::kPongTimeoutMs));
    connect(&pongDeadline_, &QTimer::timeout, this, [this] {
        if (socket_)
            socket_->abort();
        onDisconnected();
    });
    if (const QCoreApplication *application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, &BackendConnection::closeForQuit);
}

void BackendConnection::closeForQuit()
{
    // A TLS socket still open when the process ends would be closed by the static destructors,
    // after Qt has let go of its TLS plug-ins, and Qt complains on the terminal. The line goes
    // while the application is still there, and no new one is made afterwards.
    quitting_ = true;
    reconnect_.stop();
    ping_.stop();
    pongDeadline_.stop();
    attemptDeadline_.stop();
    if (socket_) {
        socket_->disconnect(this);
        socket_->abort();
        delete std::exchange(socket_, nullptr);
    }
    state_ = State::Idle;
    failPending();
    endAttempt();
}

BackendConnection::~BackendConnection()
{
    if (socket_) {
        socket_->disconnect(this);
        socket_->abort();
        delete socket_;
    }
}

void BackendConnection::open()
{
    if (state_ == State::Idle)
        connectNow();
}

void BackendConnection::connectNow()
{
    reconnect_.stop();
    if (quitting_)
        return;
    if (socket_) {
        socket_->disconnect(this);
        socket_->abort();
        socket_->deleteLater();
    }
    state_ = State::Connecting;
    ++generation_;
    socket_ = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    socket_->setMaxAllowedIncomingMessageSize(quint64(wire::kMaxReplyBytes));
    socket_->setMaxAllowedIncomingFrameSize(quint64(wire::kMaxReplyBytes));
    connect(socket_, &QWebSocket::connected, this, &BackendConnection::onConnected);
    connect(socket_, &QWebSocket::disconnected, this, &BackendConnection::onDisconnected);
    connect(socket_, &QWebSocket::sslErrors, this, &BackendConnection::onSslErrors);
    connect(socket_, &QWebSocket::textMessageReceived, this, &BackendConnection::onMessage);
    connect(socket_, &QWebSocket::pong, this, [this] { pongDeadline_.stop(); });
    attemptDeadline_.start();
    socket_->open(url_);
}

bool BackendConnection::peerMatchesPin() const
{
    const QSslCertificate peer = socket_->sslConfiguration().peerCertificate();
    return !peer.isNull() && peer.digest(QCryptographicHash::Sha256) == pin_;
}

void BackendConnection::onSslErrors(const QList<QSslError> &errors)
{
    // A pinned certificate stands in for the chain and the host name: the firm's own server has
    // a self-signed one. Any other certificate fails as the errors say.
    if (!pin_.isEmpty() && peerMatchesPin())
        socket_->ignoreSslErrors(errors);
}

void BackendConnection::onConnected()
{
    if (!pin_.isEmpty() && !peerMatchesPin()) {
        socket_->abort();
        onDisconnected();
        return;
    }
    handshake(generation_);
}

QCoro::Task<void> BackendConnection::handshake(quint64 generation)
{
    const QJsonObject hello = one(QStringLiteral("version"), wire::kProtocolVersion);
    try {
        co_await exchange(QStringLiteral("cloud_remote"), QString::fromLatin1(wire::kOpHello), hello);
    } catch (const BackEndException &) {
        if (generation == generation_ && socket_)
            socket_->abort();
        co_return;
    }
    if (generation != generation_)
        co_return;
    std::optional<QJsonObject> refused;
    if (!idToken_.isEmpty()) {
        try {
            co_await exchange(QStringLiteral("accounts"), QString::fromLatin1(wire::kOpToken),
                              one(QStringLiteral("idToken"), idToken_));
        } catch (const ConnectionLost &) {
            co_return;
        } catch (const BackEndException &e) {
            // Only the server saying the token is no good ends the sign-in. A server that cannot
            // ask its accounts (its database away) or that asks us to slow down has said
            // nothing about the token: this line is given up and made again on the schedule,
            // the sign-in kept, and requests meanwhile fail "unavailable" as with no server.
            if (e.code() != QLatin1String(codes::kUnauthenticated)) {
                if (generation == generation_ && socket_)
                    socket_->abort();
                co_return;
            }
            refused = WireCodec::encodeError(e);
        }
    }
    if (generation != generation_)
        co_return;
    state_ = State::Ready;
    attemptDeadline_.stop();
    schedule_.reset();
    ping_.start();
    endAttempt();
    if (refused) {
        idToken_.clear();
        Q_EMIT sessionEnded(*refused);
    }
    setReconnecting(false);
    // Every listener registers again on the new connection (on ready()) and hears its first
    // state anew.
    awaitingFirstPush_.clear();
    for (const auto &handler : pushHandlers_)
        awaitingFirstPush_.insert(handler.first);
    Q_EMIT ready();
}

void BackendConnection::onDisconnected()
{
    if (state_ == State::Backoff || state_ == State::Idle)
        return;
    ping_.stop();
    pongDeadline_.stop();
    attemptDeadline_.stop();
    failPending();
    state_ = State::Backoff;
    scheduleReconnect();
    endAttempt();
    setReconnecting(true);
    Q_EMIT lost();
}

void BackendConnection::scheduleReconnect()
{
    // Even the attempt "at once" goes through the timer: never from inside the socket's signal.
    reconnect_.start(int(schedule_.nextDelayMs()));
}

void BackendConnection::setReconnecting(bool reconnecting)
{
    if (reconnecting_ == reconnecting)
        return;
    reconnecting_ = reconnecting;
    Q_EMIT reconnectingChanged(reconnecting);
}

struct BackendConnection::ReplyAwaiter {
    BackendConnection *connection;
    qint64 id;

    bool await_ready() const { return connection->pending_.at(id).reply.has_value(); }
    void await_suspend(std::coroutine_handle<> waiter) { connection->pending_.at(id).waiter = waiter; }
    void await_resume() const {}
};

void BackendConnection::settle(qint64 id, Reply reply)
{
    const auto found = pending_.find(id);
    if (found == pending_.end() || found->second.reply)
        return;
    found->second.reply = std::move(reply);
    // Woken on a later turn of the event loop, never inside the socket's own signal; a
    // connection destroyed meanwhile drops the wake-up with itself.
    if (const std::coroutine_handle<> waiter = std::exchange(found->second.waiter, {}))
        QMetaObject::invokeMethod(this, [waiter] { waiter.resume(); }, Qt::QueuedConnection);
    Q_EMIT replied(id);
}

void BackendConnection::failPending()
{
    std::vector<qint64> ids;
    for (const auto &[id, pending] : pending_) {
        if (!pending.reply)
            ids.push_back(id);
    }
    for (const qint64 id : ids)
        settle(id, Reply{true, false, {}});
}

void BackendConnection::onMessage(const QString &message)
{
    const QJsonObject obj = QJsonDocument::fromJson(message.toUtf8()).object();
    if (obj.contains(QLatin1String(wire::kId))) {
        const qint64 id = qint64(obj.value(QLatin1String(wire::kId)).toDouble());
        settle(id, Reply{false, false, obj});
    } else if (obj.contains(QLatin1String(wire::kListen))) {
        awaitingFirstPush_.erase(obj.value(QLatin1String(wire::kListen)).toInt());
        const auto found = pushHandlers_.find(obj.value(QLatin1String(wire::kListen)).toInt());
        if (found != pushHandlers_.end()) {
            // A copy: the handler may remove itself.
            const PushHandler handler = found->second;
            handler(obj);
        }
    } else if (obj.value(QLatin1String(wire::kEvent)).toString() == QLatin1String(wire::kEventSessionEnded)) {
        idToken_.clear();
        Q_EMIT sessionEnded(obj.value(QLatin1String(wire::kError)).toObject());
    }
}

QCoro::Task<QJsonObject> BackendConnection::exchange(QString plugin, QString op, QJsonObject fields, qint64 timeoutMs)
{
    const qint64 id = nextId_++;
    fields.insert(QLatin1String(wire::kId), id);
    fields.insert(QLatin1String(wire::kOp), op);
    const QByteArray frame = QJsonDocument(fields).toJson(QJsonDocument::Compact);
    if (frame.size() > wire::kMaxRequestBytes) {
        throw BackEndException(plugin, QString::fromLatin1(codes::kInvalidArgument),
                                QStringLiteral("The request is larger than the server accepts."));
    }
    pending_[id] = Pending{};
    socket_->sendTextMessage(QString::fromUtf8(frame));
    // Unanswered in time: the server may have done it, as with a lost connection.
    QTimer::singleShot(std::chrono::milliseconds(timeoutMs), this, [this, id] { settle(id, Reply{true, true, {}}); });
    co_await ReplyAwaiter{this, id};
    const auto found = pending_.find(id);
    const Reply reply = std::move(*found->second.reply);
    pending_.erase(found);
    if (reply.lost) {
        throw ConnectionLost(plugin, QString::fromLatin1(codes::kUnavailable),
                             reply.timedOut ? QStringLiteral("The server %1 did not answer in time.").arg(url_.toString(QUrl::RemoveUserInfo))
                                            : QStringLiteral("The connection to the server %1 was lost.").arg(url_.toString(QUrl::RemoveUserInfo)));
    }
    if (reply.message.contains(QLatin1String(wire::kError)))
        throw WireCodec::decodeError(plugin, reply.message.value(QLatin1String(wire::kError)));
    co_return reply.message;
}

struct BackendConnection::AttemptAwaiter {
    BackendConnection *connection;
    quint64 ticket;

    bool await_ready() const { return false; }
    void await_suspend(std::coroutine_handle<> waiter) { connection->attemptWaiters_[ticket] = waiter; }
    void await_resume() const {}
};

void BackendConnection::wakeAttemptWaiter(quint64 ticket)
{
    const auto found = attemptWaiters_.find(ticket);
    if (found == attemptWaiters_.end())
        return;
    const std::coroutine_handle<> waiter = found->second;
    attemptWaiters_.erase(found);
    QMetaObject::invokeMethod(this, [waiter] { waiter.resume(); }, Qt::QueuedConnection);
}

void BackendConnection::endAttempt()
{
    std::vector<quint64> tickets;
    for (const auto &[ticket, waiter] : attemptWaiters_)
        tickets.push_back(ticket);
    for (const quint64 ticket : tickets)
        wakeAttemptWaiter(ticket);
    Q_EMIT attemptEnded();
}

QCoro::Task<void> BackendConnection::waitForAttempt(qint64 timeoutMs)
{
    const quint64 ticket = nextTicket_++;
    QTimer::singleShot(std::chrono::milliseconds(timeoutMs), this, [this, ticket] { wakeAttemptWaiter(ticket); });
    co_await AttemptAwaiter{this, ticket};
}

QCoro::Task<bool> BackendConnection::reachNow(qint64 timeoutMs)
{
    open();
    if (state_ == State::Backoff)
        connectNow();
    if (state_ == State::Connecting)
        co_await waitForAttempt(timeoutMs);
    co_return state_ == State::Ready;
}

QCoro::Task<bool> BackendConnection::awaitReady(qint64 timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    open();
    // Each attempt that ends wakes this; a lost one is made again when the schedule says.
    while (state_ != State::Ready && !quitting_ && !deadline.hasExpired()) {
        QCoro::Task<void> waiting = waitForAttempt(std::max<qint64>(1, deadline.remainingTime()));
        co_await waiting;
    }
    co_return state_ == State::Ready;
}

// One asking: the reply, or whether to ask again, or the server's own refusal.
struct BackendConnection::Asked {
    std::optional<QJsonObject> reply;
    bool again = false;
    // Again, but after a pause: the server answered, and said it could not tell yet.
    bool serverUnavailable = false;
    std::exception_ptr refused;
};

QCoro::Task<BackendConnection::Asked> BackendConnection::askOnce(QString plugin, QString op, QJsonObject fields, qint64 timeoutMs)
{
    Asked asked;
    // Lost again since it was ready: the next connection is waited for.
    if (state_ != State::Ready) {
        asked.again = true;
        co_return asked;
    }
    try {
        // Within what is left of the wait: a server that hangs is a server that stays away.
        QCoro::Task<QJsonObject> requesting = exchange(plugin, op, fields, timeoutMs);
        asked.reply = co_await requesting;
    } catch (const ConnectionLost &) {
        asked.again = true;
    } catch (const BackEndException &e) {
        // The server's store away for a moment: it cannot tell yet.
        if (e.code() == QLatin1String(codes::kUnavailable)) {
            asked.again = true;
            asked.serverUnavailable = state_ == State::Ready;
        } else {
            asked.refused = std::current_exception();
        }
    }
    co_return asked;
}

QCoro::Task<std::optional<QJsonObject>> BackendConnection::askUntilAnswered(QString plugin, QString op, QJsonObject fields)
{
    const QDeadlineTimer deadline(outcomeWaitMs_);
    // Its "at once" is the first asking; what follows an "unavailable" waits.
    ReconnectSchedule pace;
    pace.nextDelayMs();
    while (!quitting_ && !deadline.hasExpired()) {
        QCoro::Task<bool> reaching = awaitReady(deadline.remainingTime());
        const bool ready = co_await reaching;
        if (!ready)
            continue;
        QCoro::Task<Asked> asking = askOnce(plugin, op, fields, std::max<qint64>(1, deadline.remainingTime()));
        const Asked asked = co_await asking;
        if (asked.refused)
            std::rethrow_exception(asked.refused);
        if (asked.reply)
            co_return asked.reply;
        if (asked.serverUnavailable)
            co_await QCoro::sleepFor(std::chrono::milliseconds(std::min(pace.nextDelayMs(), std::max<qint64>(1, deadline.remainingTime()))));
    }
    co_return std::nullopt;
}

QCoro::Task<void> BackendConnection::ping()
{
    // The greeting is answered before and after sign-in alike.
    co_await request(QStringLiteral("cloud_remote"), QString::fromLatin1(wire::kOpHello),
                     one(QStringLiteral("version"), wire::kProtocolVersion));
}

QCoro::Task<QJsonObject> BackendConnection::request(QString plugin, QString op, QJsonObject fields)
{
    open();
    // Someone wants the server now: a connection waiting for its next scheduled try is tried at
    // once instead. The attempt is bounded by kConnectTimeoutMs, so a server that is really gone
    // is reported soon.
    if (state_ == State::Backoff)
        connectNow();
    if (state_ == State::Connecting)
        co_await waitForAttempt(wire::kConnectTimeoutMs);
    if (state_ != State::Ready)
        throw unreachable(plugin, url_);
    co_return co_await exchange(std::move(plugin), std::move(op), std::move(fields));
}

void BackendConnection::setIdToken(const QString &idToken)
{
    idToken_ = idToken;
}

void BackendConnection::setPushHandler(int listenId, PushHandler handler)
{
    pushHandlers_[listenId] = std::move(handler);
    awaitingFirstPush_.insert(listenId);
}

void BackendConnection::removePushHandler(int listenId)
{
    pushHandlers_.erase(listenId);
    awaitingFirstPush_.erase(listenId);
}

} // namespace cloud
