#pragma once

#include "cloud/documents/local_document_backend.h"
#include "cloud/documents/resource_path.h"
#include "server/server_settings.h"

#include <QObject>
#include <QSocketNotifier>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class QTcpServer;
class QThread;

namespace cloud {
class BackEndRegistry;
class BackEndException;
struct StoredDocument;
class AccessRuleSet;
class AccountMailer;
class AccountStore;
class DocumentEngine;
class LocalDocumentBackend;
class AccountClient;
class SecretBox;
class FunctionRegistry;
class TriggerRegistry;
} // namespace cloud

namespace server {

class CommitWriter;
class FanOutBatch;
class NetworkLoop;
class ReaderPool;
class ServerConnection;

// The firm's back end for many desktop clients: one store (engine and accounts) shared by every
// connection, the back end's functions, and a WebSocket server on TLS that gives each client a
// ServerConnection. Accepts and fans out on the thread that made it; the connections live on the
// network threads (ServerSettings::networkThreads), on this thread too when there is one.
class KorvalineServer : public QObject {
    Q_OBJECT

public:
    struct Timeouts {
        qint64 pingIntervalMs;
        qint64 pongTimeoutMs;
        qint64 idleTimeoutMs;
        qint64 handshakeTimeoutMs;
    };

    // What the back end serves: its features' rules, functions and triggers, registered before
    // the store opens (app::BackEndFeatures::registerIn in the shipped server).
    using Registration = std::function<void(cloud::BackEndRegistry &)>;

    KorvalineServer(ServerSettings settings, Registration registerBackEnd, QObject *parent = nullptr);
    ~KorvalineServer() override;

    // Opens the store, reads the certificate and key, registers the back end's functions and
    // starts listening; logs "event=listening" with the port once clients can connect. Throws
    // std::runtime_error with a message for the operator when it cannot.
    void start();
    quint16 port() const;
    // Every thread's connections together. Any thread.
    int connectionCount() const;

    // For connections made from now on: shorter timeouts for the tests of idle and half-open
    // connections.
    void setTimeouts(const Timeouts &timeouts);
    // Any thread.
    Timeouts timeouts() const;

    const ServerSettings &settings() const { return settings_; }
    std::shared_ptr<cloud::DocumentEngine> engine() const { return engine_; }
    std::shared_ptr<cloud::AccountStore> authStore() const { return authStore_; }
    std::shared_ptr<cloud::AccountMailer> mailer() const { return mailer_; }
    std::shared_ptr<cloud::FunctionRegistry> registry() const { return registry_; }
    std::shared_ptr<cloud::TriggerRegistry> triggers() const { return triggers_; }
    // The access rules every connection's calls are judged by, as the features registered them.
    std::shared_ptr<const cloud::AccessRuleSet> accessRules() const { return accessRules_; }
    std::shared_ptr<cloud::AccountClient> verifier() const { return verifier_; }
    // Whether a failure's text names where the server keeps its data (the database's location,
    // a file or folder of the server) or passes on what the database said: such a text goes to
    // the server's log, never to a client. Any thread.
    bool namesItsInsides(const QString &text) const;
    // Seals and opens the firms' secrets for the callables (ServerSettings::secretsKeyFile).
    std::shared_ptr<cloud::SecretBox> secrets() const { return secrets_; }
    ReaderPool &readers() { return *readers_; }
    // Where every connection's passwords are hashed and checked (ServerSettings::hashThreads).
    QThreadPool &hashers() { return hashers_; }
    // Where the clients' commits (and their settlements) are written, off this thread.
    CommitWriter &writer() { return *writer_; }
    // Applies a handle's commits in the writer's groups: every handle of the server that commits
    // (a connection's, its functions', the triggers') is given it.
    cloud::LocalDocumentBackend::Committer committer();

    // Something committed: every connection's listeners look again (on the next turn of the
    // event loop, once per turn however many commits there were). Any thread.
    void notifyCommitted();

    // The caps on connections, counted across every network thread: null when one from `source`
    // may open (and is counted), else why not ("total", "address"). Any thread.
    const char *admit(const QString &source);
    // A connection admitted from `source` ended.
    void release(const QString &source);
    int nextConnectionNumber() { return nextConnection_.fetch_add(1); }
    // How many of the writer's groups landed so far; counted before the group's commits are
    // answered (CommitWriter::landedGroups). Any thread.
    quint64 groupsLanded() const;
    // Connections holding at least one listener, across the threads: with none the fan-out reads
    // nothing. Any thread.
    void countListening(int delta) { listening_.fetch_add(delta); }
    bool anyoneListening() const { return listening_.load() > 0; }
    // The fan-outs, numbered from 1, published for every network thread at once: a thread takes
    // those it has not taken before it reads a client's next request, so no request that came
    // after a commit's answer is answered ahead of the commit's pushes, on any thread. Any thread.
    quint64 batchesPublished() const { return published_.load(); }
    // The batches after number `taken` still kept (the oldest go once many are kept: a thread
    // that fell that far behind hears of the newest, and its listeners read the rest themselves),
    // and the number of the last.
    std::vector<std::shared_ptr<const FanOutBatch>> batchesAfter(quint64 taken, quint64 &last);

private:
    // Reads what changed since the last fan-out once, the changed documents with it, and hands
    // that to every connection that listens.
    void fanOut();
    void accepted(qintptr descriptor);
    // Runs `work` on `loop`'s thread and returns once it ran.
    static void runOn(NetworkLoop *loop, const std::function<void()> &work);
    // Wakes the listeners when the store's change feed says another handle or server committed.
    void watchChangeFeed();
    void changeFeedSignalled();
    // The change feed failed (its database away) or works again: logged once each way.
    void feedFailed(const cloud::BackEndException &e);
    void feedWorks();
    // A group of commits from the writer landed: the listeners look again, once for the group.
    void groupCommitted();
    // On the trim timer: the memory freed since the last trim goes back to the system once a
    // whole tick passed without a request.
    void trimWhenQuiet();

    ServerSettings settings_;
    Registration registerBackEnd_;
    // The locations namesItsInsides looks for, from the settings.
    QStringList insides_;
    mutable std::mutex timeoutsMutex_;
    Timeouts timeouts_;
    // Declared early so it goes last: the hashes still queued finish before it is gone, and
    // every connection that waits on one is gone before it.
    QThreadPool hashers_;
    std::unique_ptr<QTcpServer> acceptor_;
    // One per network thread, each made here and living on its thread; with one network thread,
    // the one loop lives on this thread.
    std::vector<NetworkLoop *> loops_;
    std::vector<std::unique_ptr<QThread>> threads_;
    size_t nextLoop_ = 0;
    std::shared_ptr<cloud::DocumentEngine> engine_;
    std::shared_ptr<cloud::AccountStore> authStore_;
    std::shared_ptr<cloud::AccountMailer> mailer_;
    std::shared_ptr<cloud::FunctionRegistry> registry_;
    std::shared_ptr<cloud::TriggerRegistry> triggers_;
    std::shared_ptr<cloud::AccessRuleSet> accessRules_;
    std::shared_ptr<cloud::AccountClient> verifier_;
    std::shared_ptr<cloud::SecretBox> secrets_;
    std::unique_ptr<ReaderPool> readers_;
    std::unique_ptr<CommitWriter> writer_;
    // The rule-free handle that runs what the outbox held at start.
    std::shared_ptr<cloud::LocalDocumentBackend> outboxStore_;
    mutable std::mutex countsMutex_;
    int connectionTotal_ = 0;
    // Open connections per source (RequestSource), for the cap per address.
    std::map<QString, int> connectionsPerSource_;
    std::atomic<int> nextConnection_{1};
    // groupsLanded() as the last fan-out read it; this thread only.
    quint64 groupsFannedOut_ = 0;
    std::atomic<int> listening_{0};
    // The change log's sequence number up to which the listening connections were told.
    qint64 fanOutSequence_ = 0;
    std::atomic<bool> fanOutQueued_{false};
    std::mutex batchesMutex_;
    std::deque<std::shared_ptr<const FanOutBatch>> batches_;
    quint64 firstBatch_ = 1;
    std::atomic<quint64> published_{0};
    QTimer externalPoll_;
    // Let go of on a later turn: the feed is replaced from inside its own signal when it breaks.
    struct DeleteLater {
        void operator()(QObject *object) const { object->deleteLater(); }
    };
    std::unique_ptr<QSocketNotifier, DeleteLater> changeFeed_;
    bool feedFailing_ = false;
    bool fanOutFailing_ = false;
    // On a store whose trigger runs are leased: renews this server's claims and takes over those
    // of a server that stopped.
    QTimer outboxSweep_;
    // Gives the memory that a burst of requests freed back to the system once the requests stop.
    QTimer memoryTrim_;
    quint64 requestsSeen_ = 0;
    bool trimDue_ = false;
};

} // namespace server
