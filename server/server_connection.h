#pragma once

#include <QCoroTask>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <deque>
#include <map>
#include <memory>

class QTcpSocket;
class QWebSocket;

namespace cloud {
class BackEndException;
struct SharedChanges;
class EmbeddedCallableInvoker;
class AccountClient;
class LocalDocumentBackend;
} // namespace cloud

namespace server {

class ConnectionAuthPersistence;
class ConnectionIdentity;
class KorvalineServer;
class NetworkLoop;

// One client on the server: its WebSocket, the account its ID token names, its own handle on the
// shared store that judges every request by the access rules as that account, its listeners and
// its own authentication client for the account operations. Answers every request of
// cloud/remote/wire_protocol.h once; replies carry only a failure's code and its message. Lives
// on its network loop's thread and reads through that loop's handles.
class ServerConnection : public QObject {
    Q_OBJECT

public:
    // `transport` is the (TLS) socket under `socket`, which the replies are written to as
    // WebSocket frames of their own; without it they go through `socket`.
    ServerConnection(int number, QWebSocket *socket, QTcpSocket *transport, KorvalineServer &server, NetworkLoop &loop);
    ~ServerConnection() override;

    int number() const { return number_; }
    // Where the connection comes from, as the caps and throttles per source count it.
    const QString &source() const { return source_; }
    bool listens() const { return !listeners_.empty(); }
    // What the commits since the last delivery changed, read once for every connection: this
    // one's listeners learn from it what their caller may see.
    void deliver(const cloud::SharedChanges &changes);
    // The server is stopping: the requests not begun are dropped, and new ones are not read.
    void stopServing();

Q_SIGNALS:
    void finished(int number);

private:
    struct Listener {
        int hubId = 0;
        bool delivered = false;
    };

    void onText(const QString &text);
    void onBinary();
    void onPing();
    void onDisconnected();
    QCoro::Task<void> handle(QJsonObject request);
    // Answers the queued requests one after the other, each once the one before is answered.
    QCoro::Task<void> serveQueue();
    // A signed-in connection may send large frames and has no sign-in deadline; one signed out
    // may not and has.
    void applySignInLimits();
    QCoro::Task<QJsonObject> dispatch(QString op, QJsonObject request);
    // "doc.get" and "query.run": the whole reply written out (compact JSON) by a reader thread.
    QCoro::Task<QByteArray> read(QString op, QJsonObject request);
    QCoro::Task<QJsonObject> dispatchAuth(QString op, QJsonObject request);
    QJsonObject listen(const QJsonObject &request, bool query);
    QJsonObject unlisten(const QJsonObject &request);
    // Hands the commit, judged as the connection's account now, to the server's writer and
    // answers once it is on disk.
    QCoro::Task<QJsonObject> commit(QJsonObject request);
    // A callable's answer, and the writer's groups it may be sent after (its read mark).
    struct Called {
        QJsonObject reply;
        quint64 groups = 0;
    };
    QCoro::Task<Called> call(QJsonObject request);
    QString requireCaller() const;
    void countAuthCall();
    void makeAuth();
    // The account operations of a signed-in client run as the sign-in of the connection's token.
    void adoptTokenSession();
    QJsonObject session() const;
    // Tells the client once when its sign-in ended (revoked, deactivated, deleted) and forgets it.
    void checkSession();
    void send(const QJsonObject &message);
    // Sends `text` (JSON in valid UTF-8: Qt's writer's, or WireCodec::validText) once the
    // writer's flushes reached `groups`, after every message held before it. A message that
    // comes from reading the store needs every group a read could have seen
    // (CommitWriter::visibleGroups when it is sent, or when its last read was made); a commit's
    // own answer needs nothing more, its group having been flushed before the writer answered.
    void transmit(QByteArray text, quint64 groups);
    // Sends one text message now.
    void sendText(const QByteArray &text);
    void releaseHeld();
    void awaitFlush();
    void log(const char *event, const QString &detail = {}, const char *key = "detail") const;
    // A failure as the client hears it (KorvalineServer::namesItsInsides); what the client does
    // not hear goes to the server's log.
    QJsonObject errorFor(const cloud::BackEndException &e, const QString &op) const;
    // Keeps the server's count of listening connections in step with listeners_.
    void countListening();

    int number_;
    QPointer<QWebSocket> socket_;
    QPointer<QTcpSocket> transport_;
    KorvalineServer &server_;
    NetworkLoop &loop_;
    QString peer_;
    QHostAddress peerAddress_;
    QString source_;
    bool greeted_ = false;
    std::shared_ptr<ConnectionIdentity> identity_;
    std::shared_ptr<cloud::LocalDocumentBackend> client_;
    std::shared_ptr<ConnectionAuthPersistence> persistence_;
    std::shared_ptr<cloud::AccountClient> auth_;
    std::shared_ptr<cloud::EmbeddedCallableInvoker> invoker_;
    std::map<int, Listener> listeners_;
    std::deque<qint64> authCalls_;
    // Requests still being answered (a password being hashed): the client is waiting, not idle.
    int pending_ = 0;
    // The client's requests other than the account operations, answered strictly in the order
    // sent: a query sent after a commit sees it, a listener opened after a token listens as it.
    std::deque<QJsonObject> queue_;
    bool serving_ = false;
    bool flooded_ = false;
    // Set by a commit that found its caller signed in and ended no sign-in: the session needs no
    // second look after its answer.
    bool sessionSeenAlive_ = false;
    // Messages waiting for a flush of the store's log, oldest first.
    struct Held {
        quint64 groups = 0;
        QByteArray text;
    };
    std::deque<Held> held_;
    bool releaseAsked_ = false;
    bool counted_ = false;
    QTimer signInDeadline_;
    QTimer pingTimer_;
    QTimer pongDeadline_;
    QTimer idleTimer_;
};

} // namespace server
