#pragma once

#include "cloud/documents/resource_path.h"
#include "server/server_settings.h"

#include <QObject>
#include <QSocketNotifier>
#include <QThreadPool>
#include <QTimer>

#include <map>
#include <memory>
#include <tuple>

class QWebSocketServer;

namespace cloud {
struct StoredDocument;
class AccessRuleSet;
class AccountMailer;
class AccountStore;
class DocumentEngine;
class LocalDocumentBackend;
class AccountClient;
class FunctionRegistry;
class TriggerRegistry;
} // namespace cloud

namespace server {

class CommitWriter;
class ReaderPool;
class ServerConnection;

// The firm's back end for many desktop clients: one store (engine and accounts) shared by every
// connection, the back end's functions, and a WebSocket server on TLS that gives each client a
// ServerConnection. Runs on the thread that made it.
class KorvalineServer : public QObject {
    Q_OBJECT

public:
    struct Timeouts {
        qint64 pingIntervalMs;
        qint64 pongTimeoutMs;
        qint64 idleTimeoutMs;
        qint64 handshakeTimeoutMs;
    };

    explicit KorvalineServer(ServerSettings settings, QObject *parent = nullptr);
    ~KorvalineServer() override;

    // Opens the store, reads the certificate and key, registers the back end's functions and
    // starts listening; logs "event=listening" with the port once clients can connect. Throws
    // std::runtime_error with a message for the operator when it cannot.
    void start();
    quint16 port() const;
    int connectionCount() const { return int(connections_.size()); }

    // For connections made from now on: shorter timeouts for the tests of idle and half-open
    // connections.
    void setTimeouts(const Timeouts &timeouts);
    const Timeouts &timeouts() const { return timeouts_; }

    const ServerSettings &settings() const { return settings_; }
    std::shared_ptr<cloud::DocumentEngine> engine() const { return engine_; }
    std::shared_ptr<cloud::AccountStore> authStore() const { return authStore_; }
    std::shared_ptr<cloud::AccountMailer> mailer() const { return mailer_; }
    std::shared_ptr<cloud::FunctionRegistry> registry() const { return registry_; }
    std::shared_ptr<cloud::TriggerRegistry> triggers() const { return triggers_; }
    // The access rules every connection's calls are judged by, as the features registered them.
    std::shared_ptr<const cloud::AccessRuleSet> accessRules() const { return accessRules_; }
    std::shared_ptr<cloud::AccountClient> verifier() const { return verifier_; }
    ReaderPool &readers() { return *readers_; }
    // Where every connection's passwords are hashed and checked (ServerSettings::hashThreads).
    QThreadPool &hashers() { return hashers_; }
    // Where the clients' commits (and their settlements) are written, off this thread.
    CommitWriter &writer() { return *writer_; }

    // Something committed: every connection's listeners look again (on the next turn of the
    // event loop, once per turn however many commits there were).
    void notifyCommitted();
    // A document as the wire writes it; during a fan-out, written once for every connection it
    // goes to.
    QByteArray documentText(const cloud::StoredDocument &doc);

private:
    // Reads what changed since the last fan-out once, the changed documents with it, and hands
    // that to every connection that listens.
    void fanOut();
    void onNewConnection();
    // Wakes the listeners when the store's change feed says another handle or server committed.
    void watchChangeFeed();
    void changeFeedSignalled();
    // A group of commits from the writer landed: the listeners look again, once for the group.
    void groupCommitted();

    ServerSettings settings_;
    Timeouts timeouts_;
    // Declared early so it goes last: the hashes still queued finish before it is gone, and
    // every connection that waits on one is gone before it.
    QThreadPool hashers_;
    std::unique_ptr<QWebSocketServer> server_;
    std::shared_ptr<cloud::DocumentEngine> engine_;
    std::shared_ptr<cloud::AccountStore> authStore_;
    std::shared_ptr<cloud::AccountMailer> mailer_;
    std::shared_ptr<cloud::FunctionRegistry> registry_;
    std::shared_ptr<cloud::TriggerRegistry> triggers_;
    std::shared_ptr<cloud::AccessRuleSet> accessRules_;
    std::shared_ptr<cloud::AccountClient> verifier_;
    std::unique_ptr<ReaderPool> readers_;
    std::unique_ptr<CommitWriter> writer_;
    // The rule-free handle that runs what the outbox held at start.
    std::shared_ptr<cloud::LocalDocumentBackend> outboxStore_;
    std::map<int, ServerConnection *> connections_;
    // Open connections per source (RequestSource), for the cap per address.
    std::map<QString, int> connectionsPerSource_;
    int nextConnection_ = 1;
    // The change log's sequence number up to which the listening connections were told.
    qint64 fanOutSequence_ = 0;
    bool fanOutQueued_ = false;
    bool fanningOut_ = false;
    // The documents written out in the fan-out under way, by path, version and time of writing.
    std::map<std::tuple<cloud::ResourcePath, qint64, qint64>, QByteArray> documentTexts_;
    QTimer externalPoll_;
    std::unique_ptr<QSocketNotifier> changeFeed_;
    // On a store whose trigger runs are leased: renews this server's claims and takes over those
    // of a server that stopped.
    QTimer outboxSweep_;
};

} // namespace server
