#include "server/korvaline_server.h"

#include "cloud/functions/trigger_registry.h"

#include "app/back_end_features.h"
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
#include "cloud/remote/wire_codec.h"
#include "cloud/remote/wire_protocol.h"
#include "cloud/postgres/postgres_storage.h"
#include "cloud/storage_factory.h"
#include "server/certificate_maker.h"
#include "server/commit_writer.h"
#include "server/reader_pool.h"
#include "server/server_connection.h"
#include "server/server_log.h"

#include <QFile>
#include <QSslConfiguration>
#include <QSslKey>
#include <QWebSocket>
#include <QWebSocketServer>

#include <algorithm>
#include <stdexcept>

namespace server {

namespace {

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

} // namespace

KorvalineServer::KorvalineServer(ServerSettings settings, QObject *parent)
    : QObject(parent)
    , settings_(std::move(settings))
    , timeouts_{cloud::wire::kPingIntervalMs, cloud::wire::kPongTimeoutMs, cloud::wire::kIdleTimeoutMs, 10 * 1000}
{
    hashers_.setMaxThreadCount(settings_.hashThreads);
}

KorvalineServer::~KorvalineServer()
{
    externalPoll_.stop();
    outboxSweep_.stop();
    changeFeed_.reset();
    if (server_)
        server_->close();
    // A heavy read still running ends now rather than at its budget: stopping is prompt.
    readers_.reset();
    // The commits handed over are still written and answered before the thread ends.
    writer_.reset();
    // Connections (and their listeners) go before the store they read. Taken out of the map
    // first: closing a connection reports its end, which looks the connection up there.
    const std::map<int, ServerConnection *> connections = std::exchange(connections_, {});
    for (const auto &entry : connections)
        delete entry.second;
}

void KorvalineServer::start()
{
    const QSslConfiguration ssl = sslConfiguration(settings_);
    // Before the store opens: the features' index hints decide how it is laid out.
    registry_ = std::make_shared<cloud::FunctionRegistry>();
    triggers_ = std::make_shared<cloud::TriggerRegistry>();
    accessRules_ = std::make_shared<cloud::AccessRuleSet>();
    cloud::BackEndRegistry backEnd(*registry_, *triggers_, *accessRules_);
    app::BackEndFeatures::registerIn(backEnd);

    cloud::StoreFile::Options options;
    options.mayCreateFolder = settings_.deployment.createDatabaseFolder;
    if (settings_.onPostgres())
        cloud::setPostgresSigningKeyFile(settings_.signingKeyFile);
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
    mailer_ = std::make_shared<cloud::AccountMailer>(settings_.deployment);
    verifier_ = std::make_shared<cloud::AccountClient>(authStore_, mailer_);
    verifier_->setHashingPool(&hashers_);
    readers_ = std::make_unique<ReaderPool>(settings_.deployment.backendEngine, settings_.storageLocation(), settings_.deployment.rootAdministratorEmail,
                                            accessRules_, authStore_, settings_.readerThreads, settings_.requestBudgetMs);
    try {
        // A connection of its own: the listeners' looks on this thread read beside its flushes.
        cloud::StoreFile::Options checked = options;
        checked.pagesCheckedByOpener = true;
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
                                                                nullptr, QString(), triggers_);
    } catch (const cloud::BackEndException &e) {
        throw std::runtime_error(e.message().toStdString());
    }
    triggers_->sweep(outboxStore_);

    server_ = std::make_unique<QWebSocketServer>(QStringLiteral("korvaline-server"), QWebSocketServer::SecureMode);
    server_->setSslConfiguration(ssl);
    server_->setHandshakeTimeout(int(timeouts_.handshakeTimeoutMs));
    connect(server_.get(), &QWebSocketServer::newConnection, this, &KorvalineServer::onNewConnection);
    connect(server_.get(), &QWebSocketServer::serverError, this, [](QWebSocketProtocol::CloseCode code) {
        ServerLog::event("handshake-failed", {{"closeCode", QString::number(int(code))}});
    });
    connect(server_.get(), &QWebSocketServer::sslErrors, this, [](const QList<QSslError> &errors) {
        ServerLog::event("tls-failed", {{"errors", QString::number(errors.size())}});
    });
    if (!server_->listen(settings_.listenAddress, settings_.port))
        throw std::runtime_error(QStringLiteral("Cannot listen on %1 port %2: %3")
                                     .arg(settings_.listenAddress.toString())
                                     .arg(settings_.port)
                                     .arg(server_->errorString())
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
            if (!connections_.empty() && engine_->hasExternalChanges())
                notifyCommitted();
        } catch (const cloud::BackEndException &e) {
            ServerLog::event("change-feed-failed", {{"code", e.code()}});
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

    ServerLog::event("listening", {{"address", settings_.listenAddress.toString()},
                                   {"port", QString::number(port())},
                                   {"fingerprint", CertificateMaker::fingerprint(ssl.localCertificate().toDer())},
                                   {"database", settings_.storageForLog()},
                                   {"functions", registry_->names().join(QLatin1Char(','))},
                                   {"triggers", triggers_->names().join(QLatin1Char(','))}});
}

void KorvalineServer::setTimeouts(const Timeouts &timeouts)
{
    timeouts_ = timeouts;
    if (server_)
        server_->setHandshakeTimeout(int(timeouts_.handshakeTimeoutMs));
}

quint16 KorvalineServer::port() const
{
    return server_ ? server_->serverPort() : 0;
}

void KorvalineServer::onNewConnection()
{
    while (QWebSocket *socket = server_->nextPendingConnection()) {
        const QString source = cloud::RequestSource::of(socket->peerAddress());
        const bool full = int(connections_.size()) >= settings_.maxConnections;
        if (full || connectionsPerSource_[source] >= settings_.maxConnectionsPerAddress) {
            // Closed before it has a connection of its own: it holds no listener, no store handle
            // and no sign-in, and the clients already here never notice.
            ServerLog::event("connection-refused", {{"peer", socket->peerAddress().toString()},
                                                    {"reason", full ? QStringLiteral("total") : QStringLiteral("address")}});
            if (connectionsPerSource_[source] == 0)
                connectionsPerSource_.erase(source);
            socket->setParent(this);
            connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
            socket->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("Too many connections; try again later."));
            // A peer that never answers the close is cut off all the same.
            QTimer::singleShot(int(timeouts_.handshakeTimeoutMs), socket, [socket] { socket->abort(); });
            continue;
        }
        const int number = nextConnection_++;
        auto *connection = new ServerConnection(number, socket, *this);
        connections_.emplace(number, connection);
        ++connectionsPerSource_[source];
        connect(connection, &ServerConnection::finished, this, [this](int finished) {
            const auto it = connections_.find(finished);
            if (it == connections_.end())
                return;
            const auto counted = connectionsPerSource_.find(it->second->source());
            if (counted != connectionsPerSource_.end() && --counted->second <= 0)
                connectionsPerSource_.erase(counted);
            it->second->deleteLater();
            connections_.erase(it);
        });
    }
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
    changeFeed_ = std::make_unique<QSocketNotifier>(socket, QSocketNotifier::Read);
    connect(changeFeed_.get(), &QSocketNotifier::activated, this, &KorvalineServer::changeFeedSignalled);
}

void KorvalineServer::changeFeedSignalled()
{
    // Asked every time, listeners or not: the descriptor stays readable until the news is taken.
    bool changed = true;
    try {
        changed = engine_->hasExternalChanges();
    } catch (const cloud::BackEndException &e) {
        ServerLog::event("change-feed-failed", {{"code", e.code()}});
    }
    // A broken feed is opened again on another descriptor.
    try {
        watchChangeFeed();
    } catch (const cloud::BackEndException &e) {
        ServerLog::event("change-feed-failed", {{"code", e.code()}});
        changeFeed_.reset();
        externalPoll_.start();
    }
    if (changed && !connections_.empty())
        notifyCommitted();
}

void KorvalineServer::groupCommitted()
{
    // Nobody to tell: this thread's handle on the store is left alone (each look at it after a
    // group's writes starts its page cache over). The change poll or feed brings the fan-out's
    // mark up to date at its own pace, as for a commit made beside the server.
    if (std::none_of(connections_.begin(), connections_.end(), [](const auto &entry) { return entry.second->listens(); }))
        return;
    // The writer's commits are news to this thread's connection too. Taken here, so the change
    // feed does not wake every listener a second time for them: the looks that follow read the
    // change log up to now, a commit made beside the server in the meantime included.
    try {
        engine_->hasExternalChanges();
    } catch (const cloud::BackEndException &e) {
        ServerLog::event("change-feed-failed", {{"code", e.code()}});
    }
    // At once, not on a later turn: the group's answers are queued behind this call.
    fanOut();
}

void KorvalineServer::notifyCommitted()
{
    if (fanOutQueued_)
        return;
    fanOutQueued_ = true;
    QMetaObject::invokeMethod(this, [this] {
        fanOutQueued_ = false;
        fanOut();
    }, Qt::QueuedConnection);
}

void KorvalineServer::fanOut()
{
    std::vector<ServerConnection *> listening;
    for (const auto &entry : connections_) {
        if (entry.second->listens())
            listening.push_back(entry.second);
    }
    cloud::SharedChanges changes;
    changes.since = fanOutSequence_;
    try {
        if (listening.empty()) {
            fanOutSequence_ = engine_->latestSequence();
            return;
        }
        cloud::DocumentEngine::ChangeSet log = engine_->changesSince(fanOutSequence_);
        changes.latest = log.latest;
        changes.complete = log.complete;
        std::sort(log.paths.begin(), log.paths.end());
        log.paths.erase(std::unique(log.paths.begin(), log.paths.end()), log.paths.end());
        changes.paths = std::move(log.paths);
        // Read once here instead of once per connection; each connection's rules decide which
        // of them its listeners may see.
        if (changes.complete && !changes.paths.empty()) {
            engine_->read([&](cloud::DocumentEngine::Reader &reader) {
                for (const cloud::ResourcePath &path : changes.paths)
                    changes.documents.emplace(path, reader.get(path));
            });
        }
    } catch (const cloud::BackEndException &e) {
        // Nothing was handed out: the next fan-out reads these changes again, and one comes
        // shortly even if nothing else commits.
        ServerLog::event("fan-out-failed", {{"code", e.code()}});
        QTimer::singleShot(cloud::documents::kExternalChangePollMs, this, &KorvalineServer::notifyCommitted);
        return;
    }
    if (changes.latest <= changes.since)
        return;
    fanOutSequence_ = changes.latest;
    fanningOut_ = true;
    for (ServerConnection *connection : listening)
        connection->deliver(changes);
    fanningOut_ = false;
    documentTexts_.clear();
}

QByteArray KorvalineServer::documentText(const cloud::StoredDocument &doc)
{
    if (!fanningOut_)
        return cloud::WireCodec::encodeDocumentText(doc);
    auto key = std::make_tuple(doc.path, doc.version, doc.updateTime.microsecondsSinceEpoch());
    const auto found = documentTexts_.find(key);
    if (found != documentTexts_.end())
        return found->second;
    return documentTexts_.emplace(std::move(key), cloud::WireCodec::encodeDocumentText(doc)).first->second;
}

} // namespace server
