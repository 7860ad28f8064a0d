#pragma once

#include "cloud/documents/listener_hub.h"
#include "cloud/documents/resource_path.h"

#include <QObject>
#include <QSslConfiguration>

#include <atomic>
#include <coroutine>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>

class QWebSocketServer;

namespace cloud {
struct StoredDocument;
class AccountClient;
class AccountStore;
class DocumentEngine;
} // namespace cloud

namespace server {

class KnownCallers;
class KorvalineServer;
class ServerConnection;

// What one fan-out hands to every network thread: the changes read once, the documents written
// out once for every connection they go to (on whichever thread asks first), and how many of the
// writer's groups it covers.
class FanOutBatch {
public:
    cloud::SharedChanges changes;
    // False when nobody listened or the changes could not be read: only `groups` is news.
    bool hasChanges = false;
    // The writer's groups that landed before the changes were read.
    quint64 groups = 0;

    QByteArray documentText(const cloud::StoredDocument &doc) const;

private:
    mutable std::mutex mutex_;
    mutable std::map<std::tuple<cloud::ResourcePath, qint64, qint64>, QByteArray> texts_;
};

// One of the server's network threads: the sockets of its connections (their TLS, their frames,
// their requests and replies), the connections themselves and their own handles on the
// documents and the accounts. A connection lives on the loop that took its socket until it
// ends. Everything but the constructor, the destructor and thread() runs on the loop's thread.
class NetworkLoop : public QObject {
    Q_OBJECT

public:
    // `engine` and `accounts` are this loop's own handles (the server's own when the loop runs
    // on the server's thread).
    NetworkLoop(KorvalineServer &server, QSslConfiguration ssl, std::shared_ptr<cloud::DocumentEngine> engine,
                std::shared_ptr<cloud::AccountStore> accounts);
    ~NetworkLoop() override;

    // Takes an accepted socket: counted against the caps at once (a socket beyond them is closed
    // unread), then TLS and the WebSocket upgrade within one handshake limit, then a connection.
    void adopt(qintptr descriptor);
    void setHandshakeTimeout(qint64 milliseconds);
    // Takes the fan-outs published since the last time: tells this loop's listening connections
    // of each, then lets the commits of the groups it covers be answered (a client holds its own
    // commit in its listeners once it is acknowledged). Before every request, and when woken.
    void catchUp();
    // Whether a fan-out must wake this loop: it has listeners or commits waiting. Any thread.
    bool interested() const { return interest_.load() > 0; }
    // A connection of this loop began or stopped listening.
    void countListening(int delta) { interest_.fetch_add(delta); }
    // A document as the wire writes it, written once per fan-out.
    QByteArray documentText(const cloud::StoredDocument &doc) const;
    // A client's frame came in. Counted on the loop's thread, read from any.
    void countRequest() { requests_.store(requests_.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed); }
    quint64 requests() const { return requests_.load(std::memory_order_relaxed); }

    // The server is stopping: no new connection, no request not yet begun.
    void quiesce();
    // Closes every connection ("going away") and lets go of what still waits.
    void stop();

    std::shared_ptr<cloud::DocumentEngine> engine() const { return engine_; }
    std::shared_ptr<cloud::AccountStore> accounts() const { return accounts_; }
    std::shared_ptr<cloud::AccountClient> verifier() const { return verifier_; }
    // Whom the ID tokens of this loop's connections stood for, while the accounts stand still.
    std::shared_ptr<KnownCallers> callers() const { return callers_; }

    // Awaited by a commit once the writer answered it: resumes when this loop's listeners were
    // told of `group` (KorvalineServer::groupsLanded read after the answer came).
    class GroupTold {
    public:
        GroupTold(NetworkLoop &loop, quint64 group)
            : loop_(loop)
            , group_(group)
        {
        }
        bool await_ready() const
        {
            loop_.catchUp();
            return loop_.stopped_ || loop_.toldGroups_ >= group_;
        }
        void await_suspend(std::coroutine_handle<> waiting) { loop_.wait(group_, waiting); }
        void await_resume() const noexcept {}

    private:
        NetworkLoop &loop_;
        quint64 group_;
    };
    GroupTold told(quint64 group) { return GroupTold(*this, group); }
    quint64 groupsLanded() const;

private:
    void upgraded();
    void deliver(const FanOutBatch &batch);
    void resumeTold();
    void wait(quint64 group, std::coroutine_handle<> waiting);

    KorvalineServer &server_;
    QSslConfiguration ssl_;
    std::shared_ptr<cloud::DocumentEngine> engine_;
    std::shared_ptr<cloud::AccountStore> accounts_;
    std::shared_ptr<cloud::AccountClient> verifier_;
    std::shared_ptr<KnownCallers> callers_;
    // Made on the loop's thread, so the sockets it upgrades live there.
    std::unique_ptr<QWebSocketServer> upgrader_;
    qint64 handshakeTimeoutMs_ = 0;
    // Sockets admitted and still in their handshake, by their peer (address and port): each is
    // counted against the caps until its connection takes the count over or the socket goes.
    struct Handshake {
        QObject *socket = nullptr;
        QString source;
    };
    std::map<std::pair<QString, quint16>, Handshake> handshaking_;
    std::map<int, ServerConnection *> connections_;
    const FanOutBatch *delivering_ = nullptr;
    quint64 taken_ = 0;
    bool catchingUp_ = false;
    // Listening connections and waiting commits.
    std::atomic<int> interest_{0};
    std::atomic<quint64> requests_{0};
    quint64 toldGroups_ = 0;
    std::multimap<quint64, std::coroutine_handle<>> waiting_;
    bool quiescent_ = false;
    bool stopped_ = false;
};

} // namespace server
