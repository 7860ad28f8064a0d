#pragma once

#include "tests/cloud/outbox_codes.h"
#include "tests/cloud/store_test_support.h"
#include "tests/support/korvaline_server_process.h"
#include "tests/support/postgres_cluster.h"
#include "tests/support/registered_back_end.h"
#include "tests/support/scratch_area.h"
#include "tests/support/test_support.h"

#include "cloud/backend/back_end.h"
#include "cloud/backend/firebase_options.h"
#include "cloud/accounts/auth_store.h"
#include "cloud/accounts/account_client.h"
#include "cloud/deployment_settings.h"
#include "cloud/documents/document_store.h"
#include "cloud/functions/back_end_functions.h"
#include "cloud/postgres/postgres_account_store.h"
#include "cloud/postgres/postgres_storage.h"
#include "cloud/storage_factory.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>

namespace backendtest {

// Where the back end runs for a test: in the test's own process on its SQLite file, or in a
// real korvaline-server the test starts, reached over the network like a firm's computers do,
// on its own SQLite file or on a fresh database of a throwaway PostgreSQL server; or in two such
// servers on one PostgreSQL database, as behind a firm's load balancer, each new computer
// connecting to the other server than the one before.
enum class BackendMode { Embedded, Server, ServerOnPostgres, TwoServersOnPostgres };

inline const char *modeText(BackendMode mode)
{
    switch (mode) {
    case BackendMode::Embedded:
        return "Embedded";
    case BackendMode::Server:
        return "Server";
    case BackendMode::ServerOnPostgres:
        return "ServerOnPostgres";
    case BackendMode::TwoServersOnPostgres:
        return "TwoServersOnPostgres";
    }
    return "?";
}

inline std::ostream &operator<<(std::ostream &os, BackendMode mode)
{
    return os << modeText(mode);
}

inline std::string modeName(const ::testing::TestParamInfo<BackendMode> &info)
{
    return modeText(info.param);
}

// Every mode, for the suites that hold in all of them.
inline auto allModes()
{
    return ::testing::Values(BackendMode::Embedded, BackendMode::Server, BackendMode::ServerOnPostgres);
}

// One computer of the firm: its own back-end core and default app, as its own process would
// have them.
struct Client {
    std::shared_ptr<cloud::BackEnd> core;
    std::shared_ptr<cloud::BackEndSession> app;

    cloud::AccountClient &auth() const { return *app->auth(); }
    cloud::DocumentStore documents() const { return app->documents(); }
    cloud::BackEndFunctions functions() const { return app->functions(); }
};

// The back end in the mode of the test's parameter, with the same public API on top. Setting up
// and inspecting goes through the operator's handle on the database file without access rules
// (the server's file in server mode: SQLite serves two processes; the server's database on
// PostgreSQL), so what a test asserts about the store never depends on the mode under test.
class BackendFixture : public ::testing::TestWithParam<BackendMode> {
protected:
    static constexpr const char *kPassword = "s3cret-pass";

    void SetUp() override
    {
        settings = cloud::DeploymentSettings::fromEnvironment(QProcessEnvironment());
        settings.databasePath = dir.filePath(QStringLiteral("korvaline.sqlite3"));
        settings.outboxDir = dir.filePath(QStringLiteral("outbox"));
        if (serverMode())
            startServer();
        if (IsSkipped() || HasFatalFailure())
            return;
    }

    void TearDown() override
    {
        for (const Client &client : clients_) {
            if (client.app->auth()->currentUser())
                storetest::succeed(client.app->auth()->signOut());
        }
        clients_.clear();
        if (server)
            server->kill();
        if (secondServer)
            secondServer->kill();
    }

    // The store's own tests write documents of their choosing into the scratch collection
    // (tests/support/scratch_area.h), on a server built with it.
    virtual bool usesScratchArea() const { return false; }

    // What every host of the back end registers, and the scratch collection where asked for.
    void registerRules(cloud::BackEnd &core) const
    {
        testsupport::registerBackEndRules(core);
        if (usesScratchArea()) {
            cloud::BackEndRegistry registry = core.backEnd();
            testsupport::registerScratchArea(registry);
        }
    }

    bool serverMode() const { return GetParam() != BackendMode::Embedded; }
    bool onPostgres() const { return GetParam() == BackendMode::ServerOnPostgres || GetParam() == BackendMode::TwoServersOnPostgres; }

    // A new computer pointed at the back end.
    Client &connect()
    {
        cloud::DeploymentSettings computer = settings;
        if (secondServer && clients_.size() % 2 == 1)
            testsupport::pointAtServer(computer, secondServer->url(), secondServer->fingerprint());
        auto core = std::make_shared<cloud::BackEnd>(computer);
        registerRules(*core);
        auto app = storetest::value(core->initializeApp(cloud::FirebaseOptions::fromDeploymentSettings(settings)));
        clients_.push_back(Client{std::move(core), std::move(app)});
        return clients_.back();
    }

    // The first computer, connected on first use.
    Client &client()
    {
        if (clients_.empty())
            connect();
        return clients_.front();
    }

    // Clients connected from now on reach the server through a relay on `port` of this machine.
    void routeClientsThrough(quint16 port)
    {
        testsupport::pointAtServer(settings, QStringLiteral("wss://127.0.0.1:%1").arg(port), server ? server->fingerprint() : QString());
    }

    cloud::DocumentStore &operatorStore()
    {
        if (!operatorStore_)
            operatorStore_ = onPostgres() ? cloud::DocumentStore::openUnchecked(cloud::StorageFactory::documentEngine(QString::fromLatin1(cloud::kPostgresEngine), server->databaseUrl()))
                                          : cloud::DocumentStore::openUnchecked(settings.databasePath);
        return *operatorStore_;
    }

    std::shared_ptr<cloud::AccountStore> operatorAccounts() const
    {
        if (!onPostgres())
            return cloud::AuthStore::open(settings.databasePath);
        return cloud::PostgresAccountStore::open(server->databaseUrl(), server->signingKeyFile());
    }

    // Signs `on` up as a new account and makes it an active member of `company`, its user record
    // carrying `flags` too ("isManager", "isRoot", rights); stays signed in.
    QString joinFirm(Client &on, const QString &company, const QString &email, const cloud::MapValue &flags = {})
    {
        cloud::MapValue record{{QStringLiteral("email"), email}, {QStringLiteral("isActive"), true}};
        for (const auto &[key, flag] : flags)
            record.insert_or_assign(key, flag);
        const cloud::AuthUser account = storetest::value(on.auth().createUserWithEmailAndPassword(email, QString::fromLatin1(kPassword)));
        operatorAccounts()->setEmailVerified(account.uid, true);
        storetest::succeed(operatorStore().doc(QStringLiteral("global_users/") + account.uid)
                               .set({{QStringLiteral("companyId"), company},
                                     {QStringLiteral("email"), email},
                                     {QStringLiteral("isActive"), true}}));
        storetest::succeed(operatorStore().doc(QStringLiteral("companies/%1/users/%2").arg(company, account.uid)).set(record));
        return account.uid;
    }

    // The one-time codes of the outbox's messages for `mode`, oldest first (the server's outbox
    // in server mode, which the test gave it).
    QStringList outboxCodes(const QString &mode) const
    {
        return authtest::outboxCodesIn(server ? server->outboxDir() : settings.outboxDir, mode);
    }

    // Settings of the test's own for the server, before it first starts.
    virtual void configureServer(testsupport::KorvalineServerProcess &) {}

    // The connection string the servers on PostgreSQL use: a fresh database as its superuser.
    virtual QString postgresDatabase() { return testsupport::PostgresCluster::shared().createDatabase(); }

    QTemporaryDir dir;
    cloud::DeploymentSettings settings;
    std::unique_ptr<testsupport::KorvalineServerProcess> server;
    // The other server on the same database, in TwoServersOnPostgres.
    std::unique_ptr<testsupport::KorvalineServerProcess> secondServer;

private:
    void startServer()
    {
#ifdef KORVALINE_SERVER_EXECUTABLE
        server = std::make_unique<testsupport::KorvalineServerProcess>(serverExecutable(), dir.path());
        if (onPostgres()) {
            // This process reaches the same database as the operator.
            cloud::registerPostgresStorage();
            server->usePostgres(postgresDatabase(), dir.filePath(QStringLiteral("token.key")));
        }
        configureServer(*server);
        ASSERT_TRUE(server->init()) << server->error().toStdString();
        ASSERT_TRUE(server->start()) << server->error().toStdString();
        // The clients reach the server's file only through the server; the operator's handle
        // opens it directly.
        settings.databasePath = server->databasePath();
        settings.outboxDir = server->outboxDir();
        if (!testsupport::pointAtServer(settings, server->url(), server->fingerprint()))
            GTEST_SKIP() << "this build's client cannot be pointed at a server";
        if (GetParam() == BackendMode::TwoServersOnPostgres) {
            secondServer = std::make_unique<testsupport::KorvalineServerProcess>(serverExecutable(), dir.filePath(QStringLiteral("second")));
            QDir().mkpath(dir.filePath(QStringLiteral("second")));
            secondServer->usePostgres(server->databaseUrl(), server->signingKeyFile());
            ASSERT_TRUE(secondServer->init()) << secondServer->error().toStdString();
            ASSERT_TRUE(secondServer->start()) << secondServer->error().toStdString();
        }
#else
        GTEST_SKIP() << "this build has no korvaline-server";
#endif
    }

    QString serverExecutable() const
    {
#ifdef KORVALINE_SCRATCH_SERVER_EXECUTABLE
        if (usesScratchArea())
            return QStringLiteral(KORVALINE_SCRATCH_SERVER_EXECUTABLE);
#endif
#ifdef KORVALINE_SERVER_EXECUTABLE
        return QStringLiteral(KORVALINE_SERVER_EXECUTABLE);
#else
        return QString();
#endif
    }

    std::optional<cloud::DocumentStore> operatorStore_;
    // A deque: tests hold references to earlier clients while they connect more.
    std::deque<Client> clients_;
};

// The firm's part of the store as one handle reaches it: tests name paths below the firm's own
// document, so the same test runs under the access rules whichever mode serves it.
//
// In the scratch area a path's first segment picks one of the firm's scratch collections
// (companies/{c}/{first}/root/scratch/..., tests/support/scratch_area.h), whose rule lets the
// firm's members read and list and its managers write documents of any fields: tests of the
// store's own workings name collections of their choosing there, and a path the rules name
// nowhere would be refused.
class FirmStore {
public:
    enum class Area { Firm, Scratch };

    FirmStore(cloud::DocumentStore db, QString company, Area area = Area::Firm)
        : db_(std::move(db))
        , root_(QStringLiteral("companies/") + company + QLatin1Char('/'))
        , area_(area)
    {
    }

    cloud::DocumentReference doc(const QString &path) const { return db_.doc(full(path)); }
    cloud::CollectionReference collection(const QString &path) const { return db_.collection(full(path)); }
    cloud::WriteBatch batch() const { return db_.batch(); }
    template<typename T>
    QCoro::Task<T> runTransaction(std::function<QCoro::Task<T>(cloud::Transaction &)> body, int maxAttempts = 5) const
    {
        return db_.runTransaction<T>(std::move(body), maxAttempts);
    }
    const cloud::DocumentStore &handle() const { return db_; }

private:
    QString full(const QString &path) const
    {
        if (area_ == Area::Firm)
            return root_ + path;
        const qsizetype slash = path.indexOf(QLatin1Char('/'));
        const QString first = slash < 0 ? path : path.left(slash);
        const QString rest = slash < 0 ? QString() : path.mid(slash);
        return root_ + first + QStringLiteral("/root/scratch") + rest;
    }

    cloud::DocumentStore db_;
    QString root_;
    Area area_;
};

// A member of one firm signed in on the first computer: db() is what the application's
// repositories would reach, operatorDb() the same firm's documents seen from the server's side.
class FirmFixture : public BackendFixture {
protected:
    static inline const QString kCompany = QStringLiteral("firmA");

    bool usesScratchArea() const override { return true; }

    void SetUp() override
    {
        BackendFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        uid = joinFirm(client(), kCompany, QStringLiteral("member@example.com"), {{QStringLiteral("isManager"), true}});
        db_.emplace(client().documents(), kCompany, FirmStore::Area::Scratch);
    }

    // The firm's manager's handle on collections of the test's choosing (see FirmStore::Area).
    FirmStore &db() { return *db_; }
    FirmStore operatorDb() { return FirmStore(operatorStore(), kCompany, FirmStore::Area::Scratch); }

    QString uid;

private:
    std::optional<FirmStore> db_;
};

} // namespace backendtest
