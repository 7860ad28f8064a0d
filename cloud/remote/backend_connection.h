#pragma once

#include "cloud/cloud_export.h"
#include "cloud/back_end_exception.h"
#include "cloud/remote/reconnect_schedule.h"
#include "cloud/remote/wire_protocol.h"

#include <QByteArray>
#include <QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QTimer>
#include <QUrl>

#include <coroutine>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>

class QWebSocket;
class QSslError;

namespace cloud {

// The one connection of an app to the firm's server (cloud/remote/wire_protocol.h): requests
// with their replies, pushed listener events, and a new connection whenever the old one is lost:
// at once, then on the ReconnectSchedule, and at once again whenever a request (the user doing
// something) finds it lost. Listeners and the sign-in survive a reconnection; requests in flight
// do not.
class KORVALINE_CLOUD_EXPORT BackendConnection : public QObject {
    Q_OBJECT

public:
    // A request that was sent, but whose reply the lost connection took with it: the server may
    // or may not have done it.
    class ConnectionLost : public BackEndException {
    public:
        using BackEndException::BackEndException;
    };

    using PushHandler = std::function<void(const QJsonObject &)>;

    // `pinnedSha256` is the server certificate's SHA-256 fingerprint in hex (colons allowed);
    // empty trusts the system's certificate store instead.
    BackendConnection(QUrl url, QString pinnedSha256, QObject *parent = nullptr);
    BackendConnection(QUrl url, QString pinnedSha256, ReconnectSchedule schedule, QObject *parent = nullptr);
    ~BackendConnection() override;

    QUrl url() const { return url_; }
    bool isReady() const { return state_ == State::Ready; }
    // Between a lost connection (or a failed attempt) and the next ready one.
    bool isReconnecting() const { return reconnecting_; }
    // Ready, no request awaits its reply and every listener has had its first state on this
    // connection: until the app asks something more (or what it listens to changes), the server
    // has nothing to say.
    bool isSettled() const { return state_ == State::Ready && pending_.empty() && awaitingFirstPush_.empty(); }

    // Sends the request and returns the reply's fields. A server refusal is a BackEndException
    // with `plugin` and the server's code; no connection is "unavailable"; a connection lost
    // before the reply is ConnectionLost. While a connection is being made the request waits for it;
    // a lost one is tried again at once and waited for.
    QCoro::Task<QJsonObject> request(QString plugin, QString op, QJsonObject fields = {});
    // Whether the server can be reached now: a connection lost and waiting to retry tries once at
    // once, one being made is waited for (at most `timeoutMs`).
    QCoro::Task<bool> reachNow(qint64 timeoutMs);
    // One round trip that any connection may make, signed in or not, and that no access rule
    // judges: the server answers it whoever asks. Fails as `request` does.
    QCoro::Task<void> ping();
    // For a request whose answer a lost connection took, that asks what became of it (a
    // commit's status, a call sent again under its id): sent on every new connection, at the
    // connection's own pace, until the server answers, and again after an "unavailable" from the
    // server (its database away), for at most outcomeWaitMs(). The reply, a failure the server
    // gave (any other code), or none when the server stayed away all that time.
    QCoro::Task<std::optional<QJsonObject>> askUntilAnswered(QString plugin, QString op, QJsonObject fields);
    qint64 outcomeWaitMs() const { return outcomeWaitMs_; }
    // Shorter for tests of a server that stays away.
    void setOutcomeWaitMs(qint64 milliseconds) { outcomeWaitMs_ = milliseconds; }

    // The ID token the connection authenticates with, sent again after every reconnection.
    void setIdToken(const QString &idToken);
    QString idToken() const { return idToken_; }

    int newListenId() { return nextListenId_++; }
    void setPushHandler(int listenId, PushHandler handler);
    void removePushHandler(int listenId);

    // Starts connecting (also done by the first request).
    void open();

Q_SIGNALS:
    // A connection is ready: hello and token are done. Listeners register again on it.
    void ready();
    // A connection attempt failed or a ready connection was lost.
    void lost();
    // The server ended the connection's sign-in; `error` has its code and message.
    void sessionEnded(const QJsonObject &error);
    // For the requests that wait: a reply arrived, or a connection attempt ended either way.
    void replied(qint64 id);
    void attemptEnded();
    // isReconnecting() changed.
    void reconnectingChanged(bool reconnecting);

private:
    enum class State { Idle, Connecting, Ready, Backoff };

    void connectNow();
    void closeForQuit();
    void onConnected();
    void onDisconnected();
    void onSslErrors(const QList<QSslError> &errors);
    void onMessage(const QString &message);
    bool peerMatchesPin() const;
    QCoro::Task<void> handshake(quint64 generation);
    // Unanswered after `timeoutMs` it fails as a lost connection.
    QCoro::Task<QJsonObject> exchange(QString plugin, QString op, QJsonObject fields, qint64 timeoutMs = wire::kRequestTimeoutMs);
    void scheduleReconnect();
    void failPending();
    void setReconnecting(bool reconnecting);

    QUrl url_;
    QByteArray pin_;
    QWebSocket *socket_ = nullptr;
    State state_ = State::Idle;
    quint64 generation_ = 0;
    ReconnectSchedule schedule_;
    bool reconnecting_ = false;
    // The application is ending: no connection is made any more.
    bool quitting_ = false;
    QTimer reconnect_;
    QTimer attemptDeadline_;
    QTimer ping_;
    QTimer pongDeadline_;
    QString idToken_;
    qint64 nextId_ = 1;
    int nextListenId_ = 1;
    struct Reply {
        bool lost = false;
        bool timedOut = false;
        QJsonObject message;
    };
    // A request in flight and the coroutine waiting for it. Each is woken once, by its own reply
    // (or its loss): a signal shared by all of them would reach waiters that are already gone.
    struct Pending {
        std::optional<Reply> reply;
        std::coroutine_handle<> waiter;
    };
    struct ReplyAwaiter;
    // Coroutines waiting for the connection attempt under way to end, each woken once.
    struct AttemptAwaiter;
    QCoro::Task<void> waitForAttempt(qint64 timeoutMs);
    // Until a connection is ready (made on the schedule), at most `timeoutMs`: whether one is.
    QCoro::Task<bool> awaitReady(qint64 timeoutMs);
    struct Asked;
    QCoro::Task<Asked> askOnce(QString plugin, QString op, QJsonObject fields, qint64 timeoutMs);
    qint64 outcomeWaitMs_ = wire::kOutcomeWaitMs;
    void endAttempt();
    void wakeAttemptWaiter(quint64 ticket);
    std::map<quint64, std::coroutine_handle<>> attemptWaiters_;
    quint64 nextTicket_ = 1;
    void settle(qint64 id, Reply reply);
    std::map<qint64, Pending> pending_;
    std::map<int, PushHandler> pushHandlers_;
    // Listeners registered (again) on this connection whose first state has not arrived yet.
    std::set<int> awaitingFirstPush_;
};

} // namespace cloud
