#include "server/server_connection.h"

#include "cloud/accounts/account_store.h"
#include "cloud/accounts/backend_clock.h"
#include "cloud/accounts/request_source.h"
#include "cloud/accounts/account_client.h"
#include "cloud/accounts/secret_token.h"
#include "cloud/back_end_exception.h"
#include "cloud/documents/document_store.h"
#include "cloud/documents/local_document_backend.h"
#include "cloud/documents/document_constants.h"
#include "cloud/documents/resource_path.h"
#include "cloud/functions/embedded_callable_invoker.h"
#include "cloud/remote/wire_codec.h"
#include "cloud/remote/wire_protocol.h"
#include "core/utils/while_alive.h"
#include "server/commit_writer.h"
#include "server/connection_auth_persistence.h"
#include "server/connection_identity.h"
#include "server/korvaline_server.h"
#include "server/network_loop.h"
#include "server/reader_pool.h"
#include "server/server_log.h"
#include "server/shared_document_engine.h"

#include <QCoroTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QTcpSocket>
#include <QtEndian>
#include <QWebSocket>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <utility>

namespace server {

namespace {

using cloud::BackEndException;
using core::whileAlive;
namespace codes = cloud::codes;
namespace wire = cloud::wire;

const QString kDocumentsPlugin = QString::fromLatin1(cloud::documents::kPlugin);
const QString kAuthPlugin = QStringLiteral("accounts");
const QString kServerPlugin = QStringLiteral("korvaline_server");
constexpr qint64 kAuthWindowMs = 60 * 1000;
constexpr int kMaxCommitIdLength = 128;

[[noreturn]] void fail(const QString &plugin, const char *code, const QString &message)
{
    throw BackEndException(plugin, QString::fromLatin1(code), message);
}

QString key(const char *name)
{
    return QString::fromLatin1(name);
}

QString requireString(const QJsonObject &request, const char *name)
{
    const QJsonValue value = request.value(key(name));
    if (!value.isString())
        fail(kServerPlugin, codes::kInvalidArgument, QStringLiteral("The request lacks \"%1\".").arg(key(name)));
    return value.toString();
}

// A commit's or a call's id, which the client chose and keeps across its retries.
QString requireClientId(const QJsonObject &request, const char *name, const QString &what, int maxLength)
{
    const QString id = requireString(request, name);
    if (id.isEmpty() || id.size() > maxLength)
        fail(kServerPlugin, codes::kInvalidArgument, QStringLiteral("A %1 id has 1 to %2 characters.").arg(what).arg(maxLength));
    return id;
}

QString requireCommitId(const QJsonObject &request)
{
    return requireClientId(request, "commitId", QStringLiteral("commit"), kMaxCommitIdLength);
}

// A function writes through its own handle; every listener looks again, whether or not the
// connection that called it is still open.
QCoro::Task<cloud::EmbeddedCallableInvoker::Answer> invokeThenNotify(std::shared_ptr<cloud::EmbeddedCallableInvoker> invoker, KorvalineServer *server,
                                                                     QString name, cloud::MapValue data, QString callId)
{
    auto invoking = invoker->invokeMarked(name, data, callId);
    cloud::EmbeddedCallableInvoker::Answer answer = co_await invoking;
    server->notifyCommitted();
    co_return answer;
}

// Writes `text` as one WebSocket text message, in frames of at most `frameSize` bytes as
// QWebSocket cuts them, unmasked as a server's frames are. The payload of a single frame joins the
// socket's write buffer without a copy.
void writeTextMessage(QIODevice &device, const QByteArray &text, quint64 frameSize)
{
    constexpr char kFinal = char(0x80);
    constexpr char kText = 0x1;
    constexpr char kContinuation = 0x0;
    const quint64 size = quint64(text.size());
    quint64 written = 0;
    do {
        const quint64 length = std::min(size - written, frameSize);
        const bool first = written == 0;
        const bool last = written + length == size;
        char header[10];
        int headerSize = 2;
        header[0] = char((last ? kFinal : 0) | (first ? kText : kContinuation));
        if (length < 126) {
            header[1] = char(length);
        } else if (length <= 0xffff) {
            header[1] = char(126);
            qToBigEndian(quint16(length), header + 2);
            headerSize = 4;
        } else {
            header[1] = char(127);
            qToBigEndian(quint64(length), header + 2);
            headerSize = 10;
        }
        device.write(header, headerSize);
        if (length == size)
            device.write(text);
        else if (length > 0)
            device.write(text.constData() + written, qint64(length));
        written += length;
    } while (written < size);
}

QJsonObject userJson(const cloud::AuthUser &user)
{
    return QJsonObject{{QStringLiteral("uid"), user.uid}, {QStringLiteral("email"), user.email},
                       {QStringLiteral("emailVerified"), user.emailVerified}};
}

} // namespace

ServerConnection::ServerConnection(int number, QWebSocket *socket, QTcpSocket *transport, KorvalineServer &server, NetworkLoop &loop)
    : number_(number)
    , socket_(socket)
    , transport_(transport)
    , server_(server)
    , loop_(loop)
    , peer_(socket->peerAddress().toString())
    , peerAddress_(socket->peerAddress())
    , source_(cloud::RequestSource::of(socket->peerAddress()))
{
    socket->setParent(this);

    identity_ = std::make_shared<ConnectionIdentity>(loop.accounts(), loop.verifier(), loop.callers());
    client_ = std::make_shared<cloud::LocalDocumentBackend>(std::make_unique<SharedDocumentEngine>(loop.engine()), identity_, server.triggers(),
                                                       server.accessRules());
    // Its functions' commits take their turn at the writer as the client's own commits do.
    client_->setCommitter(server.committer());
    // The server reads each commit's changes once for all connections and hands them over.
    client_->hub().followSharedChanges();
    makeAuth();

    connect(socket, &QWebSocket::textMessageReceived, this, &ServerConnection::onText);
    connect(socket, &QWebSocket::binaryMessageReceived, this, &ServerConnection::onBinary);
    connect(socket, &QWebSocket::disconnected, this, &ServerConnection::onDisconnected);
    connect(socket, &QWebSocket::pong, this, [this] { pongDeadline_.stop(); });

    const KorvalineServer::Timeouts timeouts = server.timeouts();
    pingTimer_.setInterval(int(timeouts.pingIntervalMs));
    connect(&pingTimer_, &QTimer::timeout, this, &ServerConnection::onPing);
    pingTimer_.start();
    // No answer to a ping: the other end is gone without closing (a cut cable, a sleeping
    // laptop), and its listeners would be kept for nobody.
    pongDeadline_.setSingleShot(true);
    pongDeadline_.setInterval(int(timeouts.pongTimeoutMs));
    connect(&pongDeadline_, &QTimer::timeout, this, [this] {
        log("half-open");
        if (socket_)
            socket_->abort();
    });
    idleTimer_.setSingleShot(true);
    idleTimer_.setInterval(int(timeouts.idleTimeoutMs));
    connect(&idleTimer_, &QTimer::timeout, this, [this] {
        // A client that listens, or waits for an answer, is waiting for us, not idle.
        if (!listeners_.empty() || pending_ > 0) {
            idleTimer_.start();
            return;
        }
        log("idle");
        if (socket_)
            socket_->close(QWebSocketProtocol::CloseCodeNormal, QStringLiteral("idle"));
    });
    idleTimer_.start();
    // Nobody keeps a connection open without signing in: the accounts' own operations (a
    // password reset) are quick, and a client at its sign-in page simply connects again.
    signInDeadline_.setSingleShot(true);
    signInDeadline_.setInterval(int(std::min<qint64>(server.settings().signInTimeoutMs, std::numeric_limits<int>::max())));
    connect(&signInDeadline_, &QTimer::timeout, this, [this] {
        if (identity_->hasIdToken())
            return;
        log("sign-in-timeout");
        if (socket_)
            socket_->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("Not signed in in time."));
    });
    applySignInLimits();
    ServerLog::event("connected", {{"conn", QString::number(number_)}, {"peer", peer_}});
}

ServerConnection::~ServerConnection()
{
    for (const auto &entry : listeners_)
        client_->removeListener(entry.second.hubId);
    listeners_.clear();
    countListening();
    // The server is stopping: the client hears it at once and reconnects with backoff.
    if (socket_ && socket_->state() == QAbstractSocket::ConnectedState) {
        socket_->close(QWebSocketProtocol::CloseCodeGoingAway, QStringLiteral("The server is stopping."));
        socket_->flush();
    }
}

void ServerConnection::makeAuth()
{
    persistence_ = std::make_shared<ConnectionAuthPersistence>();
    // The throttles per source count the address this socket comes from, never anything the
    // client says about itself.
    auth_ = std::make_shared<cloud::AccountClient>(loop_.accounts(), server_.mailer(), persistence_, peerAddress_);
    auth_->setHashingPool(&server_.hashers());
}

void ServerConnection::log(const char *event, const QString &detail, const char *key) const
{
    if (detail.isEmpty())
        ServerLog::event(event, {{"conn", QString::number(number_)}});
    else
        ServerLog::event(event, {{"conn", QString::number(number_)}, {key, detail}});
}

void ServerConnection::countListening()
{
    if (counted_ == listeners_.empty()) {
        counted_ = !counted_;
        server_.countListening(counted_ ? 1 : -1);
        loop_.countListening(counted_ ? 1 : -1);
    }
}

void ServerConnection::stopServing()
{
    flooded_ = true;
    queue_.clear();
}

void ServerConnection::send(const QJsonObject &message)
{
    if (socket_ && socket_->state() == QAbstractSocket::ConnectedState)
        transmit(QJsonDocument(message).toJson(QJsonDocument::Compact), server_.writer().visibleGroups());
}

void ServerConnection::transmit(QByteArray text, quint64 groups)
{
    if (!socket_ || socket_->state() != QAbstractSocket::ConnectedState)
        return;
    if (held_.empty() && server_.writer().flushedGroups() >= groups) {
        sendText(text);
        return;
    }
    // What the client hears could otherwise show a commit a power cut might still take back.
    held_.push_back({groups, std::move(text)});
    awaitFlush();
}

void ServerConnection::releaseHeld()
{
    releaseAsked_ = false;
    const quint64 flushed = server_.writer().flushedGroups();
    while (!held_.empty() && held_.front().groups <= flushed) {
        if (socket_ && socket_->state() == QAbstractSocket::ConnectedState)
            sendText(held_.front().text);
        held_.pop_front();
    }
    awaitFlush();
}

void ServerConnection::sendText(const QByteArray &text)
{
    // QWebSocket takes text as UTF-16 only, and would turn the UTF-8 reply into it and back
    // (and copy it once more) for every message: the frames are written here instead, onto the
    // socket it frames its own messages on, on this same thread and each whole, so they never
    // interleave with its pings, pongs and close.
    if (transport_) {
        writeTextMessage(*transport_, text, socket_->outgoingFrameSize());
        return;
    }
    socket_->sendTextMessage(QString::fromUtf8(text));
}

void ServerConnection::awaitFlush()
{
    if (held_.empty() || std::exchange(releaseAsked_, true))
        return;
    const QPointer<ServerConnection> self(this);
    server_.writer().whenFlushed(held_.front().groups, [self] {
        if (self)
            self->releaseHeld();
    });
}

void ServerConnection::onPing()
{
    checkSession();
    if (!socket_ || pongDeadline_.isActive())
        return;
    socket_->ping();
    pongDeadline_.start();
}

void ServerConnection::onDisconnected()
{
    pingTimer_.stop();
    pongDeadline_.stop();
    idleTimer_.stop();
    ServerLog::event("disconnected", {{"conn", QString::number(number_)},
                                      {"closeCode", socket_ ? QString::number(int(socket_->closeCode())) : QString()}});
    Q_EMIT finished(number_);
}

void ServerConnection::onBinary()
{
    send(QJsonObject{{key(wire::kId), QJsonValue()},
                     {key(wire::kError), cloud::WireCodec::encodeError(BackEndException(
                                             kServerPlugin, key(codes::kInvalidArgument), QStringLiteral("Requests are text frames.")))}});
}

void ServerConnection::onText(const QString &text)
{
    if (flooded_)
        return;
    loop_.countRequest();
    // What was committed before this request came is pushed before it is answered.
    loop_.catchUp();
    idleTimer_.start();
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    const QJsonValue id = document.isObject() ? document.object().value(key(wire::kId)) : QJsonValue();
    if (!document.isObject() || !id.isDouble()) {
        log("bad-request");
        send(QJsonObject{{key(wire::kId), QJsonValue()},
                         {key(wire::kError), cloud::WireCodec::encodeError(BackEndException(
                                                 kServerPlugin, key(codes::kInvalidArgument),
                                                 QStringLiteral("A request is a JSON object with a numeric \"id\".")))}});
        return;
    }
    // Runs on by itself; it answers (or drops its answer when the connection is gone) and never
    // lets a failure escape. The account operations wait for a password to be hashed and run
    // beside the rest; everything else takes its turn.
    if (document.object().value(key(wire::kOp)).toString().startsWith(QLatin1String("auth."))) {
        handle(document.object());
        return;
    }
    if (int(queue_.size()) >= wire::kMaxQueuedRequests) {
        // A client that does not wait for its answers is flooding: answering each excess request
        // would cost the others as much as serving it.
        flooded_ = true;
        queue_.clear();
        log("flooded");
        if (socket_)
            socket_->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("Too many requests are waiting."));
        return;
    }
    queue_.push_back(document.object());
    if (!serving_)
        serveQueue();
}

QCoro::Task<void> ServerConnection::serveQueue()
{
    serving_ = true;
    while (!queue_.empty()) {
        QJsonObject next = std::move(queue_.front());
        queue_.pop_front();
        auto handling = handle(std::move(next));
        co_await whileAlive(this, std::move(handling));
        // Back to the event loop between two requests: a connection that sends thousands at once
        // takes its turns between the other connections' instead of holding the server.
        auto pause = QCoro::sleepFor(std::chrono::milliseconds(0));
        co_await whileAlive(this, std::move(pause));
    }
    serving_ = false;
}

void ServerConnection::applySignInLimits()
{
    if (!socket_)
        return;
    const bool signedIn = identity_->hasIdToken();
    // A frame or message above the limit closes this connection (close code 1009) as soon as its
    // header names the size, before it is read into memory; the other connections never notice.
    const quint64 limit = quint64(signedIn ? wire::kMaxRequestBytes : server_.settings().signedOutMaxRequestBytes);
    socket_->setMaxAllowedIncomingFrameSize(limit);
    socket_->setMaxAllowedIncomingMessageSize(limit);
    if (signedIn)
        signInDeadline_.stop();
    else if (!signInDeadline_.isActive())
        signInDeadline_.start();
}

QCoro::Task<void> ServerConnection::handle(QJsonObject request)
{
    const QJsonValue id = request.value(key(wire::kId));
    const QString op = request.value(key(wire::kOp)).toString();
    // What the client called it, cut short: a log line must not carry a client's megabytes.
    const QString loggedOp = op.left(64);
    ++pending_;
    QJsonObject reply;
    QByteArray readReply;
    QJsonObject error;
    const bool isRead = op == QLatin1String(wire::kOpDocGet) || op == QLatin1String(wire::kOpQueryRun) || op == QLatin1String(wire::kOpQueryCount);
    const bool isCall = op == QLatin1String(wire::kOpCall);
    quint64 calledGroups = 0;
    try {
        if (isRead) {
            auto reading = read(op, request);
            readReply = co_await whileAlive(this, std::move(reading));
        } else if (isCall) {
            auto calling = call(request);
            Called called = co_await whileAlive(this, std::move(calling));
            reply = std::move(called.reply);
            calledGroups = called.groups;
        } else {
            reply = co_await whileAlive(this, dispatch(op, request));
        }
    } catch (const core::OwnerGone &) {
        // The connection closed while the request ran: there is no one left to answer.
        throw;
    } catch (const BackEndException &e) {
        error = errorFor(e, loggedOp);
    } catch (const std::exception &e) {
        error = cloud::WireCodec::internalError();
        ServerLog::event("internal-error", {{"conn", QString::number(number_)}, {"op", loggedOp}, {"what", QString::fromUtf8(e.what())}});
    } catch (...) {
        error = cloud::WireCodec::internalError();
        ServerLog::event("internal-error", {{"conn", QString::number(number_)}, {"op", loggedOp}});
    }
    --pending_;
    idleTimer_.start();
    if (!error.isEmpty()) {
        const QString code = error.value(key(wire::kCode)).toString();
        if (code == QLatin1String(codes::kPermissionDenied) || code == QLatin1String(codes::kUnauthenticated)
            || code == QLatin1String("too-many-requests"))
            ServerLog::event("refused", {{"conn", QString::number(number_)}, {"op", loggedOp}, {"code", code}});
        send(QJsonObject{{key(wire::kId), id}, {key(wire::kError), error}});
    } else if (isRead) {
        // Written out whole on the reader thread.
        transmit(std::move(readReply), server_.writer().visibleGroups());
        // A read answered found the sign-in alive just now, so the session is not looked at
        // again here; a refused one is (below), and the pings look in any case.
        co_return;
    } else {
        reply.insert(key(wire::kId), id);
        reply.insert(key(wire::kOk), true);
        // A commit answered was flushed with its group before the writer answered it, and says
        // nothing of other groups; a call's answer, what its reads found; everything else may
        // carry what a read found up to now.
        const quint64 groups = op == QLatin1String(wire::kOpCommit) ? 0 : isCall ? calledGroups : server_.writer().visibleGroups();
        transmit(QJsonDocument(reply).toJson(QJsonDocument::Compact), groups);
    }
    // A commit answered found the sign-in alive when it was judged, like a read; after one that
    // ended sign-ins the session is looked at again, as after every other request.
    if (!std::exchange(sessionSeenAlive_, false))
        checkSession();
    applySignInLimits();
}

QJsonObject ServerConnection::errorFor(const BackEndException &e, const QString &op) const
{
    const bool machinery = e.code() == QLatin1String(codes::kInternal) || e.code() == QLatin1String("unknown")
                           || e.code() == QLatin1String("data-loss");
    if (!machinery && !server_.namesItsInsides(e.message()))
        return cloud::WireCodec::encodeError(e);
    ServerLog::event("error-concealed", {{"conn", QString::number(number_)}, {"op", op}, {"code", e.code()}, {"what", e.message()}});
    QJsonObject error = cloud::WireCodec::internalError();
    if (!machinery)
        error.insert(key(wire::kCode), e.code());
    return error;
}

void ServerConnection::checkSession()
{
    if (!identity_->hasIdToken())
        return;
    // A store that cannot be asked says nothing about the sign-in: it stands, and the next look
    // (the next request or ping) asks again. Runs from the ping timer and after requests, where
    // nothing may be thrown.
    bool ended = false;
    try {
        ended = identity_->signInEnded();
    } catch (const BackEndException &e) {
        log("session-check-failed", e.code(), "code");
        return;
    }
    if (!ended)
        return;
    identity_->setIdToken({});
    makeAuth();
    log("session-ended");
    send(QJsonObject{{key(wire::kEvent), key(wire::kEventSessionEnded)},
                     {key(wire::kError), QJsonObject{{key(wire::kCode), key(codes::kUnauthenticated)},
                                                     {key(wire::kMessage), QStringLiteral("The sign-in has ended; sign in again.")}}}});
}

QString ServerConnection::requireCaller() const
{
    const std::optional<cloud::CallerIdentity> caller = identity_->currentCaller();
    if (!caller) {
        fail(kServerPlugin, codes::kUnauthenticated,
             identity_->hasIdToken() ? QStringLiteral("The ID token is no longer valid; refresh it or sign in again.")
                                     : QStringLiteral("The connection is not signed in."));
    }
    return caller->uid;
}

void ServerConnection::countAuthCall()
{
    const qint64 now = cloud::BackendClock::nowMs();
    while (!authCalls_.empty() && now - authCalls_.front() >= kAuthWindowMs)
        authCalls_.pop_front();
    if (int(authCalls_.size()) >= wire::kMaxAuthCallsPerMinute)
        fail(kAuthPlugin, "too-many-requests", QStringLiteral("Too many sign-in requests; try again later."));
    authCalls_.push_back(now);
}

void ServerConnection::adoptTokenSession()
{
    if (!auth_->currentUser() && identity_->hasIdToken())
        auth_->adoptSession(identity_->idToken());
}

QJsonObject ServerConnection::session() const
{
    const std::optional<cloud::AuthUser> user = auth_->currentUser();
    if (!user)
        fail(kAuthPlugin, "no-current-user", QStringLiteral("No user is signed in."));
    const auto [idToken, expiresAt] = auth_->currentIdToken();
    QJsonObject answer{{QStringLiteral("user"), userJson(*user)},
                       {QStringLiteral("idToken"), idToken},
                       {QStringLiteral("idTokenExpiresAtMs"), double(expiresAt)}};
    // A sign-in taken up by its ID token alone never showed the server its refresh token; the
    // client keeps the one it has.
    if (!persistence_->refreshToken().isEmpty())
        answer.insert(QStringLiteral("refreshToken"), persistence_->refreshToken());
    return answer;
}

void ServerConnection::deliver(const cloud::SharedChanges &changes)
{
    if (!listeners_.empty())
        client_->hub().deliver(changes);
}

QCoro::Task<QJsonObject> ServerConnection::dispatch(QString op, QJsonObject request)
{
    if (op == QLatin1String(wire::kOpHello)) {
        const QJsonValue asked = request.value(QStringLiteral("version"));
        const double version = asked.toDouble(-1);
        if (!asked.isDouble() || version < wire::kMinProtocolVersion || version > wire::kMaxProtocolVersion || version != std::trunc(version)) {
            fail(kServerPlugin, codes::kFailedPrecondition,
                 QStringLiteral("The server speaks protocol versions %1 to %2; update the application.")
                     .arg(wire::kMinProtocolVersion)
                     .arg(wire::kMaxProtocolVersion));
        }
        greeted_ = true;
        co_return QJsonObject{{QStringLiteral("version"), int(version)},
                              {QStringLiteral("minVersion"), wire::kMinProtocolVersion},
                              {QStringLiteral("maxVersion"), wire::kMaxProtocolVersion}};
    }
    if (!greeted_)
        fail(kServerPlugin, codes::kFailedPrecondition, QStringLiteral("The connection must begin with \"hello\"."));
    if (op.startsWith(QLatin1String("auth.")) || op == QLatin1String(wire::kOpToken))
        co_return co_await dispatchAuth(op, request);
    static const std::set<QString> storeOps = {key(wire::kOpDocGet), key(wire::kOpQueryRun), key(wire::kOpCommit),
                                               key(wire::kOpCommitStatus), key(wire::kOpListenDoc), key(wire::kOpListenQuery),
                                               key(wire::kOpUnlisten)};
    if (!storeOps.count(op))
        fail(kServerPlugin, codes::kInvalidArgument, QStringLiteral("Unknown op \"%1\".").arg(op.left(64)));
    // Letting go of one of the connection's own listeners reads nothing, and a client that has
    // just signed out still has its listeners to end.
    if (op == QLatin1String(wire::kOpUnlisten))
        co_return unlisten(request);
    // A commit asks once who is calling (each asking reads the accounts) and is judged as that.
    if (op == QLatin1String(wire::kOpCommit)) {
        auto committing = commit(request);
        QJsonObject answer = co_await committing;
        co_return answer;
    }
    requireCaller();

    if (op == QLatin1String(wire::kOpCommitStatus)) {
        // Answered from the store, so a restart in between changes nothing; an id not seen yet
        // is settled as not committed, and that commit is refused should it still arrive. Also
        // a write: it takes its turn at the writer.
        const QString uid = requireCaller();
        auto settling = server_.writer().settleCommit(uid, requireCommitId(request));
        const bool committed = co_await settling;
        co_return QJsonObject{{QStringLiteral("committed"), committed}};
    }
    if (op == QLatin1String(wire::kOpListenDoc))
        co_return listen(request, false);
    if (op == QLatin1String(wire::kOpListenQuery))
        co_return listen(request, true);
    fail(kServerPlugin, codes::kInvalidArgument, QStringLiteral("Unknown op \"%1\".").arg(op.left(64)));
}

QCoro::Task<ServerConnection::Called> ServerConnection::call(QJsonObject request)
{
    if (!greeted_)
        fail(kServerPlugin, codes::kFailedPrecondition, QStringLiteral("The connection must begin with \"hello\"."));
    // A call asks who is calling once, as it begins, and is judged as that throughout: the
    // invoker refuses it unless signed in.
    if (!identity_->hasIdToken())
        requireCaller();
    const QString name = requireString(request, "name");
    const QString callId = requireClientId(request, "callId", QStringLiteral("call"), cloud::CallLedger::kMaxCallIdLength);
    const cloud::MapValue data = cloud::WireCodec::decodeFields(request.value(QStringLiteral("data")));
    if (!invoker_) {
        // The functions commit on a handle of their own, each commit with its call's record.
        auto invoker = std::make_shared<cloud::EmbeddedCallableInvoker>(server_.registry(), identity_, cloud::DocumentStore(client_),
                                                                         loop_.accounts(), server_.secrets(), server_.triggers());
        // Their commits take their turn at the writer, in its groups.
        invoker->setCommitter(server_.committer());
        invoker->useEngine(loop_.engine());
        // Its answers wait for the flush of what their reads could have seen, and no later group.
        invoker->setReadMark([writer = &server_.writer()] { return writer->visibleGroups(); });
        // The caller is judged once per call, when it begins: the handler's reads as its
        // caller go through a handle of the call's own instead of asking the accounts again
        // at each read.
        invoker->setCallerHandles([identity = identity_, engine = loop_.engine(), triggers = server_.triggers(), rules = server_.accessRules(),
                                   committer = server_.committer()](const cloud::CallerIdentity &caller) {
            auto handle = std::make_shared<cloud::LocalDocumentBackend>(std::make_unique<SharedDocumentEngine>(engine),
                                                                        std::make_shared<JudgedCaller>(caller, identity), triggers, rules);
            handle->setCommitter(committer);
            return handle;
        });
        invoker_ = std::move(invoker);
    }
    auto invoking = invokeThenNotify(invoker_, &server_, name, data, callId);
    const cloud::EmbeddedCallableInvoker::Answer answer = co_await whileAlive(this, std::move(invoking));
    Called called;
    called.reply = QJsonObject{{QStringLiteral("data"), cloud::WireCodec::encodeFields(answer.data)}};
    // A call that wrote took the mark once its writes were on disk, before its record was handed
    // over: the answer goes at once, while the record and the writer's later groups still flush.
    called.groups = answer.readMark.value_or(server_.writer().visibleGroups());
    co_return called;
}

QCoro::Task<QByteArray> ServerConnection::read(QString op, QJsonObject request)
{
    if (!greeted_)
        fail(kServerPlugin, codes::kFailedPrecondition, QStringLiteral("The connection must begin with \"hello\"."));
    if (!identity_->hasIdToken())
        requireCaller();
    // Reads run on a reader thread, which also asks whom the token stands for and decodes the
    // request and writes out the reply: a heavy one holds this client's turn, never the server,
    // and the connections' thread only hands them over. The work and the task are named before
    // they are awaited: GCC destroys temporaries of a co_await expression twice.
    ReaderPool::Work work;
    // The documents go out as the store holds their fields, written straight into the reply.
    if (op == QLatin1String(wire::kOpDocGet)) {
        work = [request](cloud::LocalDocumentBackend &reader, QByteArray &reply) {
            const cloud::ResourcePath path = cloud::ResourcePath::document(requireString(request, "path"));
            const std::optional<std::pair<cloud::StoredDocument, QByteArray>> found = reader.getStoredNow(path);
            reply += "\"doc\":";
            if (found)
                cloud::WireCodec::appendDocumentText(reply, found->first, &found->second);
            else
                reply += "null";
        };
    } else if (op == QLatin1String(wire::kOpQueryCount)) {
        work = [request](cloud::LocalDocumentBackend &reader, QByteArray &reply) {
            const cloud::QueryDefinition query = cloud::WireCodec::decodeQuery(request.value(QStringLiteral("query")));
            reply += "\"count\":" + QByteArray::number(reader.countQueryNow(query));
        };
    } else {
        work = [request](cloud::LocalDocumentBackend &reader, QByteArray &reply) {
            const cloud::QueryDefinition query = cloud::WireCodec::decodeQuery(request.value(QStringLiteral("query")));
            const cloud::DocumentEngine::Reader::StoredPage page = reader.runQueryStoredNow(query);
            qsizetype size = 0;
            for (const QByteArray &fields : page.storedFields)
                size += fields.size() * 4 / 3 + 256;
            reply.reserve(reply.size() + size);
            reply += "\"docs\":[";
            for (size_t i = 0; i < page.documents.size(); ++i) {
                if (i > 0)
                    reply += ',';
                cloud::WireCodec::appendDocumentText(reply, page.documents[i], &page.storedFields[i]);
            }
            reply += ']';
        };
    }
    const QByteArray id = QJsonDocument(QJsonArray{request.value(key(wire::kId))}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
    auto reading = server_.readers().run(identity_->idToken(), id, std::move(work));
    QByteArray reply = co_await reading;
    co_return reply;
}

QCoro::Task<QJsonObject> ServerConnection::commit(QJsonObject request)
{
    const std::optional<cloud::CallerIdentity> caller = identity_->currentCaller();
    if (!caller)
        requireCaller();
    const QString commitId = requireCommitId(request);
    const std::vector<cloud::Mutation> mutations = cloud::WireCodec::decodeMutations(request.value(QStringLiteral("mutations")));
    // Judged as the connection's account is now; the writer runs the judgement inside the
    // commit's own savepoint.
    const std::optional<cloud::LocalDocumentBackend::PreparedCommit> prepared = client_->prepareCommit(mutations, commitId, caller);
    if (!prepared)
        co_return QJsonObject{{QStringLiteral("committed"), true}};
    // The id is recorded in the commit's own savepoint under the caller's account: the same
    // commit sent again (after a cut connection or a restart) answers as the first did and is
    // not applied twice. The listeners hear of the group from the writer, once.
    // Held by the coroutine, which runs on if the connection closes while the disk flushes: a
    // commit that landed still starts its trigger runs.
    const std::shared_ptr<cloud::LocalDocumentBackend> client = client_;
    const QPointer<ServerConnection> self(this);
    // Gone only with the server, when its thread is done or on this thread.
    const QPointer<NetworkLoop> loop(&loop_);
    KorvalineServer *const server = &server_;
    auto committing = server_.writer().commit(prepared->request);
    const cloud::DocumentEngine::CommitOutcome outcome = co_await committing;
    if (outcome.failure) {
        try {
            std::rethrow_exception(outcome.failure);
        } catch (const BackEndException &e) {
            client->concealFailure(*prepared, e);
            throw;
        }
    }
    client->finishCommit(*prepared, outcome.result);
    if (self)
        self->sessionSeenAlive_ = prepared->endedSignIns->isEmpty();
    // Answered only once this thread's listeners were told of the commit's group (the writer
    // counted it before it answered): on every thread the pushes leave before the answer. The
    // connection may be gone by now, and is not touched after the commit was handed over.
    // With nobody listening anywhere once the group is on disk there are no pushes to wait for: a
    // listener opened from now on reads the commit in its first result, and one opened just
    // before catches up from the change log at its first delivery.
    if (loop && server->anyoneListening()) {
        auto told = loop->told(loop->groupsLanded());
        co_await told;
    }
    co_return QJsonObject{{QStringLiteral("committed"), true}};
}

QJsonObject ServerConnection::listen(const QJsonObject &request, bool query)
{
    requireCaller();
    const QJsonValue number = request.value(key(wire::kListen));
    const int listenId = number.toInt(0);
    if (!number.isDouble() || listenId <= 0)
        fail(kServerPlugin, codes::kInvalidArgument, QStringLiteral("A listener needs a positive \"listen\" number."));
    if (listeners_.count(listenId))
        fail(kServerPlugin, codes::kAlreadyExists, QStringLiteral("Listener %1 is already open.").arg(listenId));
    const int cap = server_.settings().maxListenersPerConnection;
    if (int(listeners_.size()) >= cap)
        fail(kServerPlugin, codes::kResourceExhausted,
             QStringLiteral("A connection may hold %1 listeners; close one before opening another.").arg(cap));

    const auto onError = [this, listenId](const BackEndException &e) {
        listeners_.erase(listenId);
        countListening();
        send(QJsonObject{{key(wire::kListen), listenId}, {key(wire::kError), errorFor(e, QString::fromLatin1(wire::kOpListenDoc))}});
    };
    int hubId = 0;
    if (!query) {
        const cloud::ResourcePath path = cloud::ResourcePath::document(requireString(request, "path"));
        hubId = client_->watchDocument(path, [this, listenId](const std::optional<cloud::StoredDocument> &doc) {
            send(QJsonObject{{key(wire::kListen), listenId},
                             {QStringLiteral("seq"), double(client_->hub().sequence())},
                             {QStringLiteral("doc"), cloud::WireCodec::encodeOptionalDocument(doc)}});
        }, onError);
    } else {
        const cloud::QueryDefinition definition = cloud::WireCodec::decodeQuery(request.value(QStringLiteral("query")));
        hubId = client_->watchQuery(definition, [this, listenId](const std::vector<cloud::StoredDocument> &docs,
                                                                 const std::vector<cloud::ListenerHub::Change> &changes) {
            const auto it = listeners_.find(listenId);
            if (it == listeners_.end())
                return;
            // The first state (after a resume too) is the whole result; the client works out
            // the changes against what it showed before.
            if (!it->second.delivered) {
                it->second.delivered = true;
                send(QJsonObject{{key(wire::kListen), listenId},
                                 {QStringLiteral("seq"), double(client_->hub().sequence())},
                                 {QStringLiteral("snapshot"), cloud::WireCodec::encodeDocuments(docs)}});
                return;
            }
            // Written out as text around the documents' texts, which the fan-out writes once
            // for every connection a change goes to.
            const QByteArray text = "{\"changes\":"
                                    + cloud::WireCodec::encodeChangesText(changes, [this](const cloud::StoredDocument &doc) { return loop_.documentText(doc); })
                                    + ",\"listen\":" + QByteArray::number(listenId) + ",\"seq\":" + QByteArray::number(client_->hub().sequence()) + "}";
            transmit(cloud::WireCodec::validText(text), server_.writer().visibleGroups());
        }, onError);
    }
    listeners_[listenId] = Listener{hubId, false};
    countListening();
    return {};
}

QJsonObject ServerConnection::unlisten(const QJsonObject &request)
{
    const int listenId = request.value(key(wire::kListen)).toInt(0);
    const auto it = listeners_.find(listenId);
    if (it != listeners_.end()) {
        client_->removeListener(it->second.hubId);
        listeners_.erase(it);
        countListening();
    }
    return {};
}

QCoro::Task<QJsonObject> ServerConnection::dispatchAuth(QString op, QJsonObject request)
{
    countAuthCall();
    // Held by the coroutine: the connection may close while a password is being hashed.
    std::shared_ptr<cloud::AccountClient> auth = auth_;
    const std::shared_ptr<ConnectionIdentity> identity = identity_;

    if (op == QLatin1String(wire::kOpToken)) {
        const QString idToken = requireString(request, "idToken");
        if (idToken.isEmpty()) {
            identity->setIdToken({});
            makeAuth();
            co_return QJsonObject{};
        }
        if (auth->currentUser())
            makeAuth();
        const std::optional<cloud::AuthUser> user = auth_->adoptSession(idToken);
        if (!user)
            fail(kServerPlugin, codes::kUnauthenticated, QStringLiteral("The ID token is not valid; sign in again."));
        identity->setIdToken(idToken);
        ServerLog::event("authenticated", {{"conn", QString::number(number_)}, {"uid", user->uid}});
        co_return QJsonObject{{QStringLiteral("uid"), user->uid}};
    }

    // The ops that start a sign-in begin from a clean one.
    const bool startsSession = op == QLatin1String(wire::kOpAuthSignUp) || op == QLatin1String(wire::kOpAuthSignIn)
                               || op == QLatin1String(wire::kOpAuthSignInWithCustomToken) || op == QLatin1String(wire::kOpAuthRefresh);
    if (startsSession) {
        makeAuth();
        auth = auth_;
        if (op == QLatin1String(wire::kOpAuthSignUp)) {
            co_await whileAlive(this, auth->createUserWithEmailAndPassword(requireString(request, "email"),
                                                                           requireString(request, "password")));
        } else if (op == QLatin1String(wire::kOpAuthSignIn)) {
            co_await whileAlive(this, auth->signInWithEmailAndPassword(requireString(request, "email"),
                                                                       requireString(request, "password")));
        } else if (op == QLatin1String(wire::kOpAuthSignInWithCustomToken)) {
            co_await whileAlive(this, auth->signInWithCustomToken(requireString(request, "token")));
        } else {
            persistence_->setRefreshToken(requireString(request, "refreshToken"));
            co_await whileAlive(this, auth->restoreSession());
            if (!auth->currentUser())
                fail(kAuthPlugin, "user-token-expired", QStringLiteral("The sign-in has ended; sign in again."));
        }
        // A sign-in that finished after a newer one started on this connection is not taken up.
        if (auth != auth_)
            fail(kAuthPlugin, codes::kAborted, QStringLiteral("Another sign-in on this connection came first."));
        identity_->setIdToken(auth_->currentIdToken().first);
        ServerLog::event("signed-in", {{"conn", QString::number(number_)}, {"uid", auth_->currentUser()->uid}, {"op", op}});
        co_return session();
    }

    if (op == QLatin1String(wire::kOpAuthSignOut)) {
        const QString refreshToken = requireString(request, "refreshToken");
        if (!refreshToken.isEmpty() && refreshToken == persistence_->refreshToken()) {
            co_await whileAlive(this, auth->signOut());
        } else if (!refreshToken.isEmpty()) {
            loop_.accounts()->deleteSession(cloud::SecretToken::digest(refreshToken));
        }
        if (!identity_->currentCaller()) {
            identity_->setIdToken({});
            makeAuth();
        }
        co_return QJsonObject{};
    }
    if (op == QLatin1String(wire::kOpAuthSendPasswordReset)) {
        co_await auth->sendPasswordResetEmail(requireString(request, "email"));
        co_return QJsonObject{};
    }
    if (op == QLatin1String(wire::kOpAuthApplyActionCode)) {
        co_await auth->applyActionCode(requireString(request, "code"));
        co_return QJsonObject{};
    }
    if (op == QLatin1String(wire::kOpAuthVerifyPasswordResetCode)) {
        const QString email = co_await auth->verifyPasswordResetCode(requireString(request, "code"));
        co_return QJsonObject{{QStringLiteral("email"), email}};
    }
    if (op == QLatin1String(wire::kOpAuthConfirmPasswordReset)) {
        co_await auth->confirmPasswordReset(requireString(request, "code"), requireString(request, "newPassword"));
        co_return QJsonObject{};
    }

    // The rest act on the connection's own sign-in.
    requireCaller();
    adoptTokenSession();
    auth = auth_;
    // A newer sign-in on this connection while this one waited: its tokens are not this one's.
    const auto sameSignIn = [&] {
        if (auth != auth_)
            fail(kAuthPlugin, codes::kAborted, QStringLiteral("Another sign-in on this connection came first."));
    };
    if (op == QLatin1String(wire::kOpAuthReload)) {
        co_await whileAlive(this, auth->reload());
        co_return QJsonObject{{QStringLiteral("user"), userJson(*auth->currentUser())}};
    }
    if (op == QLatin1String(wire::kOpAuthReauthenticate)) {
        co_await whileAlive(this, auth->reauthenticateWithPassword(requireString(request, "email"),
                                                                   requireString(request, "password")));
        sameSignIn();
        // Re-authenticating issues new tokens (the old ones end), so the client gets them.
        identity_->setIdToken(auth->currentIdToken().first);
        co_return session();
    }
    if (op == QLatin1String(wire::kOpAuthUpdatePassword)) {
        co_await whileAlive(this, auth->updatePassword(requireString(request, "newPassword")));
        sameSignIn();
        co_return session();
    }
    if (op == QLatin1String(wire::kOpAuthDeleteUser)) {
        co_await whileAlive(this, auth->deleteCurrentUser());
        if (auth == auth_) {
            identity_->setIdToken({});
            makeAuth();
        }
        co_return QJsonObject{};
    }
    if (op == QLatin1String(wire::kOpAuthSendEmailVerification)) {
        co_await auth->sendEmailVerification();
        co_return QJsonObject{};
    }
    fail(kServerPlugin, codes::kInvalidArgument, QStringLiteral("Unknown op \"%1\".").arg(op.left(64)));
}

} // namespace server
