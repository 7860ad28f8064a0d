#include "server/korvaline_server.h"

#include "cloud/functions/secret_box.h"

#include "cloud/functions/trigger_registry.h"

#include "cloud/accounts/account_mailer.h"
#include "cloud/accounts/account_store.h"
#include "cloud/accounts/account_client.h"
#include "cloud/accounts/request_source.h"
#include "cloud/back_end_exception.h"
#include "cloud/documents/local_document_backend.h"
#include "cloud/documents/document_constants.h"
#include "cloud/documents/document_engine.h"
#include "cloud/functions/back_end_registry.h"
#include "cloud/functions/function_registry.h"
#include "cloud/functions/secret_box.h"
#include "cloud/remote/wire_codec.h"
#include "cloud/remote/wire_protocol.h"
#include "cloud/postgres/postgres_storage.h"
#include "cloud/storage_factory.h"
#include "server/certificate_maker.h"
#include "server/commit_writer.h"
#include "server/epoll_event_dispatcher.h"
#include "server/network_loop.h"
#include "server/reader_pool.h"
#include "server/server_connection.h"
#include "server/server_log.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTcpServer>
#include <QThread>

#include <algorithm>
#include <stdexcept>

#include <malloc.h>

namespace server {

namespace {

// How long the requests must have stopped before the freed memory goes back to the system.
constexpr int kMemoryTrimTickMs = 1000;

QByteArray readFile(const QString &path, const char *what)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("The %1 %2 cannot be read: %3 (run korvaline-server --init for a trial certificate).")
                                     .arg(QString::fromLatin1(what), path, file.errorString()).toStdString());
    return file.readAll();
}

QSslConfiguration sslConfiguration(const ServerSettings &settings)
{
    const QByteArray certificatePem = readFile(settings.certificatePath, "certificate");
    const QByteArray keyPem = readFile(settings.keyPath, "key");
    const QList<QSslCertificate> chain = QSslCertificate::fromData(certificatePem, QSsl::Pem);
    if (chain.isEmpty())
        throw std::runtime_error(QStringLiteral("%1 holds no PEM certificate.").arg(settings.certificatePath).toStdString());
    QSslKey key(keyPem, QSsl::Ec, QSsl::Pem);
    if (key.isNull())
        key = QSslKey(keyPem, QSsl::Rsa, QSsl::Pem);
    if (key.isNull())
        throw std::runtime_error(QStringLiteral("%1 holds no PEM private key (EC or RSA).").arg(settings.keyPath).toStdString());

    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificateChain(chain);
    configuration.setPrivateKey(key);
    configuration.setProtocol(QSsl::TlsV1_2OrLater);
    // Clients prove who they are with their ID token, not with a certificate.
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    return configuration;
}

// Takes the sockets as the system accepts them and hands each to a network thread, which does
// the TLS and WebSocket handshakes there.
class Acceptor final : public QTcpServer {
public:
    explicit Acceptor(std::function<void(qintptr)> accepted)
        : accepted_(std::move(accepted))
    {
    }

protected:
    void incomingConnection(qintptr descriptor) override { accepted_(descriptor); }

private:
    std::function<void(qintptr)> accepted_;
};

} // namespace

KorvalineServer::KorvalineServer(ServerSettings settings, Registration registerBackEnd, QObject *parent)
    : QObject(parent)
    , settings_(std::move(settings))
    , registerBackEnd_(std::move(registerBackEnd))
    , timeouts_{cloud::wire::kPingIntervalMs, cloud::wire::kPongTimeoutMs, cloud::wire::kIdleTimeoutMs, settings_.handshakeTimeoutMs}
{
    hashers_.setMaxThreadCount(settings_.hashThreads);
    for (const QString &inside : {settings_.databasePath, QFileInfo(settings_.databasePath).absolutePath(), settings_.storageForLog(),
                                  settings_.signingKeyFile, settings_.secretsKeyFile, settings_.certificatePath, settings_.keyPath,
                                  settings_.deployment.outboxDir}) {
        if (inside.size() >= 3)
            insides_ << inside;
    }
}

bool KorvalineServer::namesItsInsides(const QString &text) const
{
    for (const QString &inside : insides_) {
        if (text.contains(inside))
            return true;
    }
    // Any absolute path, and what the database client library reports (its server's host,
    // database and role come with it).
    static const QRegularExpression path(QStringLiteral("(?:^|[\\s\"'(=])/[^\\s\"'/]+/"));
    static const QRegularExpression database(QStringLiteral("FATAL:|connection to server|could not connect to|server closed the connection"),
                                             QRegularExpression::CaseInsensitiveOption);
    return path.match(text).hasMatch() || database.match(text).hasMatch();
}

KorvalineServer::~KorvalineServer()
{
    externalPoll_.stop();
    outboxSweep_.stop();
    memoryTrim_.stop();
    changeFeed_.reset();
    if (acceptor_)
        acceptor_->close();
    // No connection begins another request: the readers and the writer may go.
    for (NetworkLoop *loop : loops_)
        runOn(loop, [loop] { loop->quiesce(); });
    // A heavy read still running ends now rather than at its budget: stopping is prompt.
    readers_.reset();
    // The commits handed over are still written and answered before the thread ends: their
    // listeners are told, then the network threads send the answers before they stop (asking
    // the writer's flush counts as they do, so it stays until the server goes).
    if (writer_)
        writer_->stop();
    if (engine_ && !loops_.empty())
        fanOut();
    // Connections (and their listeners) go before the store they read.
    for (NetworkLoop *loop : loops_)
        runOn(loop, [loop] { loop->stop(); });
    for (const std::unique_ptr<QThread> &thread : threads_) {
        thread->quit();
        thread->wait();
    }
    threads_.clear();
    for (NetworkLoop *loop : loops_)
        delete loop;
    loops_.clear();
}

void KorvalineServer::runOn(NetworkLoop *loop, const std::function<void()> &work)
{
    if (loop->thread() == QThread::currentThread())
        work();
    else
        QMetaObject::invokeMethod(loop, work, Qt::BlockingQueuedConnection);
}

void KorvalineServer::start()
{
    const QSslConfiguration ssl = sslConfiguration(settings_);
    // Before the store opens: the features' index hints decide how it is laid out.
    registry_ = std::make_shared<cloud::FunctionRegistry>();
    triggers_ = std::make_shared<cloud::TriggerRegistry>();
    accessRules_ = std::make_shared<cloud::AccessRuleSet>();
    cloud::BackEndRegistry backEnd(*registry_, *triggers_, *accessRules_);
    if (!registerBackEnd_)
        throw std::runtime_error("The server was given no back end to serve.");
    registerBackEnd_(backEnd);
    try {
        accessRules_->requireMemberModel();
    } catch (const cloud::BackEndException &e) {
        throw std::runtime_error(e.message().toStdString());
    }

    cloud::StoreFile::Options options;
    options.mayCreateFolder = settings_.deployment.createDatabaseFolder;
    // Each of these handles reads a few rows after every group the writer commits; only the
    // readers, which read whole pages of documents, keep the store mapped.
    options.mappedReads = false;
    if (settings_.onPostgres()) {
        cloud::setPostgresSigningKeyFile(settings_.signingKeyFile);
    }
    try {
        // The documents lay out a new file first: the store refuses a file whose tables are all
        // somebody else's, and the accounts' tables would be.
        engine_ = cloud::StorageFactory::documentEngine(settings_.deployment.backendEngine, settings_.storageLocation(), options);
        // The listeners look on this thread: each look has the request budget too.
        engine_->setReadBudget(settings_.requestBudgetMs);
        authStore_ = cloud::StorageFactory::accountStore(settings_.deployment.backendEngine, settings_.storageLocation(), options);
    } catch (const cloud::BackEndException &e) {
        throw std::runtime_error(e.message().toStdString());
    }
    secrets_ = std::make_shared<cloud::SecretBox>(settings_.secretsKeyFile);
    triggers_->setSecrets(secrets_);
    mailer_ = std::make_shared<cloud::AccountMailer>(settings_.deployment);
    verifier_ = std::make_shared<cloud::AccountClient>(authStore_, mailer_);
    verifier_->setHashingPool(&hashers_);
    readers_ = std::make_unique<ReaderPool>(settings_.deployment.backendEngine, settings_.storageLocation(), accessRules_, authStore_, settings_.readerThreads, settings_.requestBudgetMs);
    try {
        // A connection of its own: the listeners' looks on this thread read beside its flushes.
        cloud::StoreFile::Options checked = options;
        checked.pagesCheckedByOpener = true;
        checked.logWritesGathered = true;
        writer_ = std::make_unique<CommitWriter>(cloud::StorageFactory::documentEngine(settings_.deployment.backendEngine, settings_.storageLocation(), checked),
                                                 [this] { QMetaObject::invokeMethod(this, &KorvalineServer::groupCommitted, Qt::QueuedConnection); });
    } catch (const cloud::BackEndException &e) {
        throw std::runtime_error(e.message().toStdString());
    }
    // Trigger runs that a crash or a stop cut short run now, once the event loop turns. Their
    // writes go through a connection of their own, as every trigger's do, so the listeners hear
    // of them through the change feed.
    cloud::StoreFile::Options privileged = options;
    privileged.pagesCheckedByOpener = true;
    try {
        outboxStore_ = std::make_shared<cloud::LocalDocumentBackend>(cloud::StorageFactory::documentEngine(settings_.deployment.backendEngine, settings_.storageLocation(), privileged),
                                                                nullptr, triggers_);
    } catch (const cloud::BackEndException &e) {
        throw std::runtime_error(e.message().toStdString());
    }
    // The runs' writes take their turn at the writer. The outbox's bookkeeping (a run finished or
    // failed once more) need not wait for the disk, as an entry whose end was lost in a crash only
    // runs again, and every run may.
    outboxStore_->setCommitter(committer());
    outboxStore_->engine().deferLogFlush();
    // A store file takes one writer at a time: on this handle the bookkeeping would wait, asleep,
    // for the writer's lock (and this thread with it, the fan-outs that let the answers go
    // included), and the writer for this handle's. So the writer keeps it too, after its groups.
    // A store that leases its runs to servers keeps them on the handle that leased them.
    if (outboxStore_->engine().workLeaseMs() <= 0) {
        CommitWriter *writer = writer_.get();
        outboxStore_->setWorkKeeper([writer](std::vector<qint64> finished, std::vector<qint64> postponed) {
            return writer->keepWork(std::move(finished), std::move(postponed));
        });
    }
    triggers_->sweep(outboxStore_);

    if (settings_.networkThreads <= 1) {
        // Every socket on this thread, on the server's own handles.
        loops_.push_back(new NetworkLoop(*this, ssl, engine_, authStore_));
    } else {
        for (int i = 0; i < settings_.networkThreads; ++i) {
            try {
                cloud::StoreFile::Options checked = options;
                checked.pagesCheckedByOpener = true;
                std::shared_ptr<cloud::DocumentEngine> engine = cloud::StorageFactory::documentEngine(settings_.deployment.backendEngine, settings_.storageLocation(), checked);
                engine->setReadBudget(settings_.requestBudgetMs);
                std::shared_ptr<cloud::AccountStore> accounts = cloud::StorageFactory::accountStore(settings_.deployment.backendEngine, settings_.storageLocation(), checked);
                loops_.push_back(new NetworkLoop(*this, ssl, std::move(engine), std::move(accounts)));
            } catch (const cloud::BackEndException &e) {
                throw std::runtime_error(e.message().toStdString());
            }
            auto thread = std::make_unique<QThread>();
            thread->setObjectName(QStringLiteral("network-%1").arg(i + 1));
            // Each of these threads holds its share of every connection.
            thread->setEventDispatcher(new EpollEventDispatcher);
            loops_.back()->moveToThread(thread.get());
            thread->start();
            threads_.push_back(std::move(thread));
        }
    }
    acceptor_ = std::make_unique<Acceptor>([this](qintptr descriptor) { accepted(descriptor); });
    if (!acceptor_->listen(settings_.listenAddress, settings_.port))
        throw std::runtime_error(QStringLiteral("Cannot listen on %1 port %2: %3")
                                     .arg(settings_.listenAddress.toString())
                                     .arg(settings_.port)
                                     .arg(acceptor_->errorString())
                                     .toStdString());

    // Commits made beside the connections (by the back end's functions on their own handle, or
    // by another server on the same database).
    engine_->hasExternalChanges();
    try {
        fanOutSequence_ = engine_->latestSequence();
    } catch (const cloud::BackEndException &e) {
        throw std::runtime_error(e.message().toStdString());
    }
    // A store without a feed to wait on (SQLite), or whose feed broke, is asked on a short timer.
    externalPoll_.setInterval(cloud::documents::kExternalChangePollMs);
    connect(&externalPoll_, &QTimer::timeout, this, [this] {
        try {
            if (connectionCount() > 0 && engine_->hasExternalChanges())
                notifyCommitted();
            // A feed that broke (its database restarted) is waited on again once it opens.
            if (!changeFeed_ && engine_->changeNotificationSocket() >= 0) {
                watchChangeFeed();
                externalPoll_.stop();
            }
            feedWorks();
        } catch (const cloud::BackEndException &e) {
            feedFailed(e);
        }
    });
    watchChangeFeed();
    if (!changeFeed_)
        externalPoll_.start();
    if (const qint64 lease = outboxStore_->engine().workLeaseMs(); lease > 0) {
        outboxSweep_.setInterval(int(std::max<qint64>(lease / 3, 1)));
        connect(&outboxSweep_, &QTimer::timeout, this, [this] {
            try {
                triggers_->sweepAgain();
            } catch (const cloud::BackEndException &e) {
                ServerLog::event("outbox-sweep-failed", {{"code", e.code()}});
            }
        });
        outboxSweep_.start();
    }

    memoryTrim_.setInterval(kMemoryTrimTickMs);
    connect(&memoryTrim_, &QTimer::timeout, this, &KorvalineServer::trimWhenQuiet);
    memoryTrim_.start();

    ServerLog::event("listening", {{"address", settings_.listenAddress.toString()},
                                   {"port", QString::number(port())},
                                   {"fingerprint", CertificateMaker::fingerprint(ssl.localCertificate().toDer())},
                                   {"database", settings_.storageForLog()},
                                   {"networkThreads", QString::number(loops_.size())},
                                   {"functions", registry_->names().join(QLatin1Char(','))},
                                   {"triggers", triggers_->names().join(QLatin1Char(','))}});
}

void KorvalineServer::setTimeouts(const Timeouts &timeouts)
{
    {
        std::lock_guard lock(timeoutsMutex_);
        timeouts_ = timeouts;
    }
    for (NetworkLoop *loop : loops_)
        runOn(loop, [loop, ms = timeouts.handshakeTimeoutMs] { loop->setHandshakeTimeout(ms); });
}

KorvalineServer::Timeouts KorvalineServer::timeouts() const
{
    std::lock_guard lock(timeoutsMutex_);
    return timeouts_;
}

quint16 KorvalineServer::port() const
{
    return acceptor_ ? acceptor_->serverPort() : 0;
}

quint64 KorvalineServer::groupsLanded() const
{
    return writer_ ? writer_->landedGroups() : 0;
}

int KorvalineServer::connectionCount() const
{
    std::lock_guard lock(countsMutex_);
    return connectionTotal_;
}

const char *KorvalineServer::admit(const QString &source)
{
    std::lock_guard lock(countsMutex_);
    if (connectionTotal_ >= settings_.maxConnections)
        return "total";
    int &fromSource = connectionsPerSource_[source];
    if (fromSource >= settings_.maxConnectionsPerAddress)
        return "address";
    ++fromSource;
    ++connectionTotal_;
    return nullptr;
}

void KorvalineServer::release(const QString &source)
{
    std::lock_guard lock(countsMutex_);
    --connectionTotal_;
    const auto counted = connectionsPerSource_.find(source);
    if (counted != connectionsPerSource_.end() && --counted->second <= 0)
        connectionsPerSource_.erase(counted);
}

void KorvalineServer::accepted(qintptr descriptor)
{
    // In turn: the connections spread evenly over the threads.
    NetworkLoop *loop = loops_[nextLoop_++ % loops_.size()];
    if (loop->thread() == QThread::currentThread())
        loop->adopt(descriptor);
    else
        QMetaObject::invokeMethod(loop, [loop, descriptor] { loop->adopt(descriptor); }, Qt::QueuedConnection);
}

cloud::LocalDocumentBackend::Committer KorvalineServer::committer()
{
    CommitWriter *writer = writer_.get();
    return [writer](cloud::DocumentEngine::CommitRequest request) { return writer->commit(std::move(request)); };
}

void KorvalineServer::watchChangeFeed()
{
    const int socket = engine_->changeNotificationSocket();
    if (socket < 0) {
        changeFeed_.reset();
        return;
    }
    if (changeFeed_ && changeFeed_->socket() == socket)
        return;
    changeFeed_.reset(new QSocketNotifier(socket, QSocketNotifier::Read, this));
    connect(changeFeed_.get(), &QSocketNotifier::activated, this, &KorvalineServer::changeFeedSignalled);
}

void KorvalineServer::changeFeedSignalled()
{
    // Asked every time, listeners or not: the descriptor stays readable until the news is taken.
    bool changed = true;
    bool works = true;
    try {
        changed = engine_->hasExternalChanges();
    } catch (const cloud::BackEndException &e) {
        feedFailed(e);
        works = false;
    }
    // A broken feed is opened again on another descriptor; while it cannot be (its database
    // away), the store is asked on the timer until it can.
    try {
        watchChangeFeed();
    } catch (const cloud::BackEndException &e) {
        feedFailed(e);
        works = false;
        if (changeFeed_)
            changeFeed_->setEnabled(false);
        changeFeed_.reset();
        externalPoll_.start();
    }
    if (works)
        feedWorks();
    if (changed && connectionCount() > 0)
        notifyCommitted();
}

void KorvalineServer::trimWhenQuiet()
{
    quint64 requests = 0;
    for (const NetworkLoop *loop : loops_)
        requests += loop->requests();
    if (requests != requestsSeen_) {
        requestsSeen_ = requests;
        trimDue_ = true;
        return;
    }
    // The allocator keeps what the connections' threads freed (main sets it so, for the speed of
    // the busy server: no pages handed back and mapped again per reply). Once the requests stop
    // for a tick, every arena's free pages go back at once: a burst of large requests leaves the
    // server at about its idle size instead of at its peak for good.
    if (std::exchange(trimDue_, false))
        malloc_trim(0);
}

void KorvalineServer::feedFailed(const cloud::BackEndException &e)
{
    // Once for an outage, not at every look of the timer while it lasts.
    if (!std::exchange(feedFailing_, true))
        ServerLog::event("change-feed-failed", {{"code", e.code()}});
}

void KorvalineServer::feedWorks()
{
    if (std::exchange(feedFailing_, false))
        ServerLog::event("change-feed-restored");
}

void KorvalineServer::groupCommitted()
{
    // One event is queued per group; when this thread fell behind, the first of them fans out
    // every group counted by then, and the others find nothing left to tell.
    if (groupsLanded() <= groupsFannedOut_)
        return;
    // The writer's commits are news to this thread's connection too. Taken here, so the change
    // feed does not wake every listener a second time for them: the looks that follow read the
    // change log up to now, a commit made beside the server in the meantime included.
    try {
        engine_->hasExternalChanges();
    } catch (const cloud::BackEndException &e) {
        feedFailed(e);
    }
    // At once, not on a later turn: the group's answers are queued behind this call.
    fanOut();
}

void KorvalineServer::notifyCommitted()
{
    if (fanOutQueued_.exchange(true))
        return;
    QMetaObject::invokeMethod(this, [this] {
        fanOutQueued_ = false;
        fanOut();
    }, Qt::QueuedConnection);
}

void KorvalineServer::fanOut()
{
    auto batch = std::make_shared<FanOutBatch>();
    // Taken before the changes are read: every group counted has its changes in what is read.
    batch->groups = groupsLanded();
    groupsFannedOut_ = batch->groups;
    cloud::SharedChanges &changes = batch->changes;
    changes.since = fanOutSequence_;
    try {
        if (listening_.load() <= 0) {
            fanOutSequence_ = engine_->latestSequence();
        } else {
            cloud::DocumentEngine::ChangeSet log = engine_->changesSince(fanOutSequence_);
            changes.latest = log.latest;
            changes.complete = log.complete;
            // An engine that read the documents with its log hands them over (the last entry of a
            // path holds what it is now); the others' are read here below.
            const bool withDocuments = changes.complete && !log.documents.empty();
            for (size_t i = 0; withDocuments && i < log.documents.size(); ++i)
                changes.documents.insert_or_assign(log.paths[i], std::move(log.documents[i]));
            std::sort(log.paths.begin(), log.paths.end());
            log.paths.erase(std::unique(log.paths.begin(), log.paths.end()), log.paths.end());
            changes.paths = std::move(log.paths);
            // Read once here instead of once per connection; each connection's rules decide which
            // of them its listeners may see.
            if (changes.complete && !changes.paths.empty() && !withDocuments) {
                engine_->read([&](cloud::DocumentEngine::Reader &reader) {
                    for (const cloud::ResourcePath &path : changes.paths)
                        changes.documents.emplace(path, reader.get(path));
                });
            }
            if (changes.latest > changes.since) {
                fanOutSequence_ = changes.latest;
                batch->hasChanges = true;
            }
        }
        if (std::exchange(fanOutFailing_, false))
            ServerLog::event("fan-out-restored");
    } catch (const cloud::BackEndException &e) {
        // Nothing was handed out: the next fan-out reads these changes again, and one comes
        // shortly even if nothing else commits. The commits waiting are answered all the same.
        // Logged once for an outage, not at every retry while it lasts.
        if (!std::exchange(fanOutFailing_, true))
            ServerLog::event("fan-out-failed", {{"code", e.code()}});
        QTimer::singleShot(cloud::documents::kExternalChangePollMs, this, &KorvalineServer::notifyCommitted);
    }
    // Published for every thread at once; each tells its listeners and then lets the group's
    // commits be answered. A thread with neither listeners nor commits waiting is not woken: it
    // takes the batch before its next request.
    {
        std::lock_guard lock(batchesMutex_);
        batches_.push_back(std::move(batch));
        constexpr size_t kKeptBatches = 64;
        while (batches_.size() > kKeptBatches) {
            batches_.pop_front();
            ++firstBatch_;
        }
        published_.store(firstBatch_ + batches_.size() - 1);
    }
    for (NetworkLoop *loop : loops_) {
        if (loop->thread() == QThread::currentThread())
            loop->catchUp();
        else if (loop->interested())
            QMetaObject::invokeMethod(loop, &NetworkLoop::catchUp, Qt::QueuedConnection);
    }
}

std::vector<std::shared_ptr<const FanOutBatch>> KorvalineServer::batchesAfter(quint64 taken, quint64 &last)
{
    std::lock_guard lock(batchesMutex_);
    std::vector<std::shared_ptr<const FanOutBatch>> after;
    last = firstBatch_ + batches_.size() - 1;
    for (quint64 number = std::max(taken + 1, firstBatch_); number <= last; ++number)
        after.push_back(batches_[size_t(number - firstBatch_)]);
    return after;
}

} // namespace server
