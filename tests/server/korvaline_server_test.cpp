#include "app/back_end_features.h"
#include "cloud/accounts/auth_store.h"
#include "cloud/accounts/account_client.h"
#include "cloud/accounts/password_hasher.h"
#include "cloud/accounts/request_source.h"
#include "cloud/accounts/secret_token.h"
#include "cloud/documents/local_document_backend.h"
#include "cloud/documents/document_engine.h"
#include "cloud/documents/document_snapshot.h"
#include "cloud/documents/document_store.h"
#include "cloud/documents/field_value.h"
#include "cloud/documents/sqlite_document_engine.h"
#include "cloud/remote/wire_codec.h"
#include "cloud/remote/wire_protocol.h"
#include "cloud/postgres/postgres_account_store.h"
#include "cloud/postgres/postgres_storage.h"
#include "cloud/storage_factory.h"
#include "server/certificate_maker.h"
#include "server/commit_writer.h"
#include "server/connection_identity.h"
#include "cloud/functions/function_registry.h"
#include "cloud/functions/trigger_registry.h"
#include "server/korvaline_server.h"
#include "server/server_log.h"
#include "server/server_settings.h"
#include "tests/server/wire_test_client.h"
#include "tests/support/postgres_cluster.h"
#include "tests/support/scratch_area.h"
#include "tests/support/test_support.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QSemaphore>
#include <QSslCertificate>
#include <QSslSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include "cloud/documents/rule_checks.h"

#include <functional>
#include <memory>
#include <set>

using namespace server;
namespace wire = cloud::wire;

namespace {

QJsonObject fields(std::initializer_list<std::pair<QString, QJsonValue>> entries)
{
    QJsonObject object;
    for (const auto &entry : entries)
        object.insert(entry.first, entry.second);
    return object;
}

cloud::Mutation setDocument(const QString &path, cloud::MapValue data)
{
    cloud::Mutation mutation;
    mutation.kind = cloud::Mutation::Kind::Set;
    mutation.path = cloud::ResourcePath::document(path);
    mutation.data = std::move(data);
    return mutation;
}

// Holds the server's flushes of its log: shut, each flush waits for a permit; open, none does.
// Opened as it goes, before the server (and its flushing thread) stops, however the test ends.
// Made before the first commit.
class FlushGate {
public:
    explicit FlushGate(CommitWriter &writer)
    {
        writer.setBeforeFlush([state = state_] {
            std::unique_lock lock(state->mutex);
            ++state->entered;
            state->changed.wait(lock, [&] { return state->open || state->permits > 0; });
            if (!state->open)
                --state->permits;
        });
    }
    ~FlushGate() { open(); }
    void open() { change([](State &s) { s.open = true; }); }
    void shut() { change([](State &s) { s.open = false; }); }
    void permit() { change([](State &s) { ++s.permits; }); }
    // Flushes that have begun (and maybe wait).
    int entered() const
    {
        std::lock_guard lock(state_->mutex);
        return state_->entered;
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        bool open = false;
        int permits = 0;
        int entered = 0;
    };
    void change(const std::function<void(State &)> &how)
    {
        {
            std::lock_guard lock(state_->mutex);
            how(*state_);
        }
        state_->changed.notify_all();
    }
    const std::shared_ptr<State> state_ = std::make_shared<State>();
};

// A server on a loopback port over a fresh database and a throwaway certificate, plus the
// store's own maintenance handle for setting the scene behind the clients' backs. The database is
// a SQLite file, or a fresh PostgreSQL database where the test runs on both.
class ServerFixture : public ::testing::Test {
protected:
    virtual bool onPostgres() const { return false; }

    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        if (onPostgres()) {
            cloud::registerPostgresStorage();
            databaseUrl_ = testsupport::PostgresCluster::shared().createDatabase();
        }
        startServer({});
        fingerprint_ = CertificateMaker::makeSelfSigned(settings_.certificatePath, settings_.keyPath, QStringLiteral("localhost"));
        server_->start();
        store_ = std::make_shared<cloud::LocalDocumentBackend>(cloud::StorageFactory::documentEngine(settings_.deployment.backendEngine, settings_.storageLocation()), nullptr);
    }

    // The accounts as an administrator's tool on the server's machine reaches them.
    std::shared_ptr<cloud::AccountStore> accounts() const
    {
        if (onPostgres())
            return cloud::PostgresAccountStore::open(settings_.storageLocation(), settings_.signingKeyFile);
        return cloud::StorageFactory::accountStore(settings_.deployment.backendEngine, settings_.storageLocation());
    }

    // The server again on the same database, with these KORVALINE_* settings on top.
    void restart(const std::map<QString, QString> &extra)
    {
        server_.reset();
        startServer(extra);
        server_->start();
    }

    void startServer(const std::map<QString, QString> &extra)
    {
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("KORVALINE_SERVER_DATABASE"), dir_.filePath(QStringLiteral("server.sqlite3")));
        environment.insert(QStringLiteral("KORVALINE_SERVER_PORT"), QStringLiteral("0"));
        environment.insert(QStringLiteral("KORVALINE_OUTBOX_DIR"), dir_.filePath(QStringLiteral("outbox")));
        if (onPostgres()) {
            environment.insert(QStringLiteral("KORVALINE_SERVER_STORAGE"), QStringLiteral("postgresql"));
            environment.insert(QStringLiteral("KORVALINE_DATABASE_URL"), databaseUrl_);
            environment.insert(QStringLiteral("KORVALINE_SERVER_SIGNING_KEY_FILE"), dir_.filePath(QStringLiteral("token.key")));
        }
        for (const auto &[name, value] : extra)
            environment.insert(name, value);
        settings_ = ServerSettings::fromEnvironment(environment);
        server_ = std::make_unique<KorvalineServer>(settings_, [](cloud::BackEndRegistry &registry) {
            app::BackEndFeatures::registerIn(registry);
            testsupport::registerScratchArea(registry);
        });
    }

    std::unique_ptr<WireTestClient> connect()
    {
        auto client = std::make_unique<WireTestClient>(server_->port(), fingerprint_);
        EXPECT_TRUE(client->connected());
        return client;
    }

    // A connected client signed up as a new account; its uid.
    QString signUp(WireTestClient &client, const QString &email)
    {
        EXPECT_EQ(WireTestClient::outcome(client.hello()), QStringLiteral("ok"));
        const QJsonObject reply = client.request(wire::kOpAuthSignUp, fields({{QStringLiteral("email"), email},
                                                                               {QStringLiteral("password"), QStringLiteral("secret-42")}}));
        EXPECT_EQ(WireTestClient::outcome(reply), QStringLiteral("ok"));
        EXPECT_FALSE(reply.value(QStringLiteral("idToken")).toString().isEmpty());
        EXPECT_FALSE(reply.value(QStringLiteral("refreshToken")).toString().isEmpty());
        return reply.value(QStringLiteral("user")).toObject().value(QStringLiteral("uid")).toString();
    }

    // As a manager: the scratch collection the tests write (tests/support/scratch_area.h) is the
    // managers' to write.
    void seatIn(const QString &uid, const QString &company, bool active = true)
    {
        store_->commitNow({setDocument(QStringLiteral("global_users/") + uid, {{"companyId", company}, {"isActive", active}}),
                           setDocument(QStringLiteral("companies/%1/users/%2").arg(company, uid), {{"isManager", true}})});
    }

    // Firm c1 with a manager and a regular member, each signed up on its own connection.
    std::pair<QString, QString> seatManagerAndMember(WireTestClient &manager, WireTestClient &member)
    {
        const QString managerUid = signUp(manager, QStringLiteral("manager@firm-one.test"));
        const QString memberUid = signUp(member, QStringLiteral("member@firm-one.test"));
        seatIn(managerUid, QStringLiteral("c1"));
        store_->commitNow({setDocument(QStringLiteral("global_users/") + memberUid, {{"companyId", "c1"}, {"isActive", true}}),
                           setDocument(QStringLiteral("companies/c1/users/") + memberUid, {{"isManager", false}})});
        return {managerUid, memberUid};
    }

    QTemporaryDir dir_;
    QString databaseUrl_;
    ServerSettings settings_;
    QString fingerprint_;
    std::unique_ptr<KorvalineServer> server_;
    std::shared_ptr<cloud::LocalDocumentBackend> store_;
};

// What does not depend on where the data lives, on SQLite only.
class ServerTest : public ServerFixture {
};

// What the storage decides (documents, commit ids, accounts, throttles, read budgets), on both.
class ServerOnEitherStorage : public ServerFixture, public ::testing::WithParamInterface<const char *> {
protected:
    bool onPostgres() const override { return QLatin1String(GetParam()) == QLatin1String("postgresql"); }
};

// The storage comes from the deployment: a name the server does not know, or PostgreSQL without
// its database or its token key, stops the start with a message for the operator, before any
// database file is laid out.
TEST(ServerStorageTest, AnUnknownOrIncompleteStorageStopsTheStartNamingWhatIsMissing)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("server.sqlite3"));
    struct Case {
        std::map<QString, QString> variables;
        QString named;
    };
    const Case cases[] = {
        {{{"KORVALINE_SERVER_STORAGE", "oracle"}}, QStringLiteral("\"oracle\"")},
        {{{"KORVALINE_SERVER_STORAGE", "postgresql"}, {"KORVALINE_SERVER_SIGNING_KEY_FILE", "/k/token.key"}}, QStringLiteral("KORVALINE_DATABASE_URL")},
        {{{"KORVALINE_SERVER_STORAGE", "PostgreSQL"}, {"KORVALINE_DATABASE_URL", "   "}, {"KORVALINE_SERVER_SIGNING_KEY_FILE", "/k"}},
         QStringLiteral("KORVALINE_DATABASE_URL")},
        {{{"KORVALINE_SERVER_STORAGE", "postgresql"}, {"KORVALINE_DATABASE_URL", "postgresql://korv:hunter2@db/firm"}},
         QStringLiteral("KORVALINE_SERVER_SIGNING_KEY_FILE")},
    };
    for (const Case &c : cases) {
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("KORVALINE_SERVER_DATABASE"), file);
        for (const auto &[name, value] : c.variables)
            environment.insert(name, value);
        try {
            ServerSettings::fromEnvironment(environment);
            ADD_FAILURE() << "accepted " << c.named.toStdString();
        } catch (const std::invalid_argument &e) {
            const QString message = QString::fromUtf8(e.what());
            EXPECT_TRUE(message.contains(c.named)) << e.what();
            EXPECT_FALSE(message.contains(QStringLiteral("hunter2"))) << e.what();
        }
    }
    EXPECT_FALSE(QFileInfo::exists(file));
}

// A server whose features registered rules but no member model does not start: its rules could
// not tell a member of a firm from a stranger.
TEST(ServerStartTest, RulesWithoutAMemberModelStopTheStartBeforeTheStoreOpens)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("server.sqlite3"));
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("KORVALINE_SERVER_DATABASE"), file);
    environment.insert(QStringLiteral("KORVALINE_SERVER_PORT"), QStringLiteral("0"));
    environment.insert(QStringLiteral("KORVALINE_OUTBOX_DIR"), dir.filePath(QStringLiteral("outbox")));
    const ServerSettings settings = ServerSettings::fromEnvironment(environment);
    CertificateMaker::makeSelfSigned(settings.certificatePath, settings.keyPath, QStringLiteral("localhost"));
    KorvalineServer server(settings, [](cloud::BackEndRegistry &registry) {
        registry.rules().add(cloud::AccessRuleSet::Rule{QStringLiteral("companies/{c}"), cloud::RuleChecks::memberRead, {}, {}, {}, {}});
    });
    try {
        server.start();
        ADD_FAILURE() << "started without a member model";
    } catch (const std::runtime_error &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("member model"))) << e.what();
    }
    EXPECT_FALSE(QFileInfo::exists(file));
}

TEST(ServerStorageTest, PostgresSettingsNameTheDatabaseAndKeepTheFilesInTheServersFolder)
{
    QProcessEnvironment environment;
    // The application's own engine variable is not the server's.
    environment.insert(QStringLiteral("KORVALINE_BACKEND_ENGINE"), QStringLiteral("postgresql"));
    environment.insert(QStringLiteral("KORVALINE_SERVER_DATABASE"), QStringLiteral("/srv/korvaline/firm.sqlite3"));
    const ServerSettings onFile = ServerSettings::fromEnvironment(environment);
    EXPECT_EQ(onFile.storage, QStringLiteral("sqlite"));
    EXPECT_EQ(onFile.deployment.backendEngine, QStringLiteral("sqlite"));
    EXPECT_EQ(onFile.storageLocation(), QStringLiteral("/srv/korvaline/firm.sqlite3"));

    environment.insert(QStringLiteral("KORVALINE_SERVER_STORAGE"), QStringLiteral("PostgreSQL"));
    environment.insert(QStringLiteral("KORVALINE_DATABASE_URL"), QStringLiteral("postgresql://korv:hunter2@db.firm:5432/firm"));
    environment.insert(QStringLiteral("KORVALINE_SERVER_SIGNING_KEY_FILE"), QStringLiteral("/etc/korvaline/token.key"));
    const ServerSettings onPostgres = ServerSettings::fromEnvironment(environment);
    EXPECT_TRUE(onPostgres.onPostgres());
    EXPECT_EQ(onPostgres.deployment.backendEngine, QStringLiteral("postgresql"));
    EXPECT_EQ(onPostgres.storageLocation(), QStringLiteral("postgresql://korv:hunter2@db.firm:5432/firm"));
    EXPECT_EQ(onPostgres.storageForLog(), QStringLiteral("postgresql://korv:***@db.firm:5432/firm"));
    EXPECT_EQ(onPostgres.signingKeyFile, QStringLiteral("/etc/korvaline/token.key"));
    // No database file: the certificate still has a folder of the server's own.
    EXPECT_EQ(onPostgres.certificatePath, QStringLiteral("/srv/korvaline/server-cert.pem"));
    EXPECT_EQ(onPostgres.keyPath, QStringLiteral("/srv/korvaline/server-key.pem"));
}

TEST_F(ServerTest, RefusesWhatTheProtocolDoesNotAllowWithoutTellingItsInsides)
{
    auto client = connect();
    EXPECT_EQ(WireTestClient::outcome(client->request(wire::kOpDocGet, fields({{QStringLiteral("path"), QStringLiteral("a/b")}}))),
              QStringLiteral("failed-precondition"));
    EXPECT_EQ(WireTestClient::outcome(client->request(wire::kOpHello, fields({{QStringLiteral("version"), wire::kProtocolVersion + 1}}))),
              QStringLiteral("failed-precondition"));
    ASSERT_EQ(WireTestClient::outcome(client->hello()), QStringLiteral("ok"));

    struct Case {
        const char *op;
        QJsonObject fields;
        const char *code;
    };
    const std::vector<Case> cases = {
        {"no.such.op", {}, "invalid-argument"},
        {wire::kOpDocGet, fields({{QStringLiteral("path"), QStringLiteral("companies/c1")}}), "unauthenticated"},
        {wire::kOpQueryRun, fields({{QStringLiteral("query"), QJsonObject()}}), "unauthenticated"},
        {wire::kOpCommit, fields({{QStringLiteral("commitId"), QStringLiteral("x")}}), "unauthenticated"},
        {wire::kOpCall, fields({{QStringLiteral("name"), QStringLiteral("deleteAccount")}}), "unauthenticated"},
        {wire::kOpToken, fields({{QStringLiteral("idToken"), QStringLiteral("forged")}}), "unauthenticated"},
        {wire::kOpAuthReload, {}, "unauthenticated"},
    };
    for (const Case &c : cases) {
        const QJsonObject reply = client->request(c.op, c.fields);
        EXPECT_EQ(WireTestClient::outcome(reply), QString::fromLatin1(c.code)) << c.op;
        // Only a code and a message leave the server.
        EXPECT_EQ(reply.value(QStringLiteral("error")).toObject().keys(), (QStringList{QStringLiteral("code"), QStringLiteral("message")})) << c.op;
    }

    // Not a request at all: answered without an id, and the connection goes on.
    client->sendRaw(QStringLiteral("{not json"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !client->pushes().empty(); }));
    EXPECT_EQ(client->pushes().back().value(QStringLiteral("error")).toObject().value(QStringLiteral("code")).toString(),
              QStringLiteral("invalid-argument"));
    EXPECT_EQ(WireTestClient::outcome(client->hello()), QStringLiteral("ok"));
}

TEST_P(ServerOnEitherStorage, JudgesEveryRequestAndEveryListenerChangeAsTheConnectionsAccount)
{
    auto alice = connect();
    auto mallory = connect();
    const QString aliceUid = signUp(*alice, QStringLiteral("alice@firm-one.test"));
    const QString malloryUid = signUp(*mallory, QStringLiteral("mallory@firm-two.test"));
    seatIn(aliceUid, QStringLiteral("c1"));
    seatIn(malloryUid, QStringLiteral("c2"));
    store_->commitNow({setDocument(QStringLiteral("companies/c1/modular_tank/root/scratch/t1"), {{"n", 1}})});

    const QJsonObject own = alice->request(wire::kOpDocGet, fields({{QStringLiteral("path"), QStringLiteral("companies/c1/modular_tank/root/scratch/t1")}}));
    ASSERT_EQ(WireTestClient::outcome(own), QStringLiteral("ok"));
    EXPECT_EQ(cloud::WireCodec::decodeOptionalDocument(own.value(QStringLiteral("doc")))->fields.at(QStringLiteral("n")), cloud::Value(1));

    const QJsonArray memberWrite = cloud::WireCodec::encodeMutations({setDocument(QStringLiteral("companies/c1/spare_product/root/scratch/o1"), {{"n", 1}})});
    EXPECT_EQ(WireTestClient::outcome(alice->request(wire::kOpCommit, fields({{QStringLiteral("commitId"), QStringLiteral("a1")},
                                                                               {QStringLiteral("mutations"), memberWrite}}))),
              QStringLiteral("ok"));

    // Another firm's account reads, lists, writes and listens to nothing of this firm.
    cloud::QueryDefinition things;
    things.collection = cloud::ResourcePath::collection(QStringLiteral("companies/c1/modular_tank/root/scratch"));
    const QJsonValue query = cloud::WireCodec::encodeQuery(things);
    EXPECT_EQ(WireTestClient::outcome(mallory->request(wire::kOpDocGet, fields({{QStringLiteral("path"), QStringLiteral("companies/c1/modular_tank/root/scratch/t1")}}))),
              QStringLiteral("permission-denied"));
    EXPECT_EQ(WireTestClient::outcome(mallory->request(wire::kOpQueryRun, fields({{QStringLiteral("query"), query}}))),
              QStringLiteral("permission-denied"));
    const QJsonArray write = cloud::WireCodec::encodeMutations({setDocument(QStringLiteral("companies/c1/modular_tank/root/scratch/t9"), {{"n", 9}})});
    EXPECT_EQ(WireTestClient::outcome(mallory->request(wire::kOpCommit, fields({{QStringLiteral("commitId"), QStringLiteral("m1")},
                                                                                 {QStringLiteral("mutations"), write}}))),
              QStringLiteral("permission-denied"));
    ASSERT_EQ(WireTestClient::outcome(mallory->request(wire::kOpListenQuery, fields({{QStringLiteral("listen"), 1}, {QStringLiteral("query"), query}}))),
              QStringLiteral("ok"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !mallory->pushes().empty(); }));
    EXPECT_EQ(mallory->pushes().front().value(QStringLiteral("error")).toObject().value(QStringLiteral("code")).toString(),
              QStringLiteral("permission-denied"));
    EXPECT_FALSE(mallory->pushes().front().contains(QStringLiteral("snapshot")));

    // The member's listener: the whole result first, then each change, whoever made it.
    ASSERT_EQ(WireTestClient::outcome(alice->request(wire::kOpListenQuery, fields({{QStringLiteral("listen"), 7}, {QStringLiteral("query"), query}}))),
              QStringLiteral("ok"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return alice->pushes().size() == 1; }));
    EXPECT_EQ(alice->pushes()[0].value(QStringLiteral("snapshot")).toArray().size(), 1);
    store_->commitNow({setDocument(QStringLiteral("companies/c1/modular_tank/root/scratch/t2"), {{"n", 2}})});
    ASSERT_TRUE(testsupport::waitUntil([&] { return alice->pushes().size() == 2; }));
    const std::vector<cloud::ListenerHub::Change> changes = cloud::WireCodec::decodeChanges(alice->pushes()[1].value(QStringLiteral("changes")));
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].type, cloud::ListenerHub::ChangeType::Added);
    EXPECT_EQ(changes[0].document.path.toString(), QStringLiteral("companies/c1/modular_tank/root/scratch/t2"));

    // Access is asked again at each change: once the seat is switched off, the listener ends
    // instead of showing the next change.
    seatIn(aliceUid, QStringLiteral("c1"), false);
    store_->commitNow({setDocument(QStringLiteral("companies/c1/modular_tank/root/scratch/t3"), {{"n", 3}})});
    ASSERT_TRUE(testsupport::waitUntil([&] { return alice->pushes().size() >= 3; }));
    EXPECT_EQ(alice->pushes()[2].value(QStringLiteral("listen")).toInt(), 7);
    EXPECT_EQ(alice->pushes()[2].value(QStringLiteral("error")).toObject().value(QStringLiteral("code")).toString(),
              QStringLiteral("permission-denied"));
    EXPECT_FALSE(alice->pushes()[2].contains(QStringLiteral("changes")));
}

// What a crafted client holds for listener `listen` after all its pushes so far: the first
// snapshot with every change list after it applied in order. Empty when the pushes do not fit.
std::optional<std::vector<cloud::StoredDocument>> heldResult(const std::vector<QJsonObject> &pushes, int listen)
{
    std::optional<std::vector<cloud::StoredDocument>> held;
    for (const QJsonObject &push : pushes) {
        if (push.value(QStringLiteral("listen")).toInt() != listen)
            continue;
        if (push.contains(QStringLiteral("snapshot"))) {
            held = cloud::WireCodec::decodeDocuments(push.value(QStringLiteral("snapshot")));
            continue;
        }
        if (!held || !push.contains(QStringLiteral("changes")))
            return std::nullopt;
        for (const cloud::ListenerHub::Change &change : cloud::WireCodec::decodeChanges(push.value(QStringLiteral("changes")))) {
            if (change.oldIndex >= 0) {
                if (change.oldIndex >= int(held->size()) || held->at(size_t(change.oldIndex)).path != change.document.path)
                    return std::nullopt;
                held->erase(held->begin() + change.oldIndex);
            }
            if (change.newIndex >= 0) {
                if (change.newIndex > int(held->size()))
                    return std::nullopt;
                held->insert(held->begin() + change.newIndex, change.document);
            }
        }
    }
    return held;
}

QString describe(const std::optional<std::vector<cloud::StoredDocument>> &docs)
{
    if (!docs)
        return QStringLiteral("(pushes that do not fit together)");
    QStringList out;
    for (const cloud::StoredDocument &doc : *docs)
        out.append(doc.path.lastSegment() + QLatin1Char('=') + QString::number(doc.fields.count(QStringLiteral("n")) ? doc.fields.at(QStringLiteral("n")).toInteger() : -1));
    return out.join(QLatin1Char(','));
}

bool sameDocuments(const std::optional<std::vector<cloud::StoredDocument>> &a, const std::vector<cloud::StoredDocument> &b)
{
    if (!a || a->size() != b.size())
        return false;
    for (size_t i = 0; i < b.size(); ++i) {
        if (a->at(i).path != b[i].path || !(a->at(i).fields == b[i].fields) || a->at(i).version != b[i].version)
            return false;
    }
    return true;
}

// The server reads each commit's changes once and lets every connection's rules pick what its
// listeners see. Whatever a commit does, each listener's held result must then be exactly what
// the same query run afresh by the same client returns, and a member who sees only its own and
// granted offers must never be sent another offer, neither in a snapshot nor in a change.
TEST_P(ServerOnEitherStorage, ListenersHoldWhatAFreshQueryGivesAndOnlyWhatTheirCallerMayRead)
{
    auto manager = connect();
    auto member = connect();
    const auto [managerUid, memberUid] = seatManagerAndMember(*manager, *member);
    const QString offers = QStringLiteral("companies/c1/modular_tank/root/offers/");
    const auto offer = [&](const QString &id, qint64 n, const QString &creator, const cloud::ArrayValue &grants = {}) {
        return setDocument(offers + id, {{"n", n}, {"createdByUserId", creator}, {"visibleToUserIds", grants}});
    };
    const auto remove = [&](const QString &id) {
        cloud::Mutation mutation;
        mutation.kind = cloud::Mutation::Kind::Delete;
        mutation.path = cloud::ResourcePath::document(offers + id);
        return mutation;
    };
    store_->commitNow({offer(QStringLiteral("m1"), 10, memberUid), offer(QStringLiteral("g1"), 20, managerUid, {cloud::Value(memberUid)}),
                       offer(QStringLiteral("x1"), 30, managerUid), offer(QStringLiteral("m2"), 40, memberUid)});

    cloud::QueryDefinition all;
    all.collection = cloud::ResourcePath::collection(QStringLiteral("companies/c1/modular_tank/root/offers"));
    all.orderBy.push_back({cloud::FieldPath({QStringLiteral("n")}), false});
    cloud::QueryDefinition page = all;
    page.limit = 2;
    cloud::QueryDefinition lastPage = all;
    lastPage.limit = 2;
    lastPage.limitType = cloud::QueryDefinition::LimitType::Last;
    const std::vector<cloud::QueryDefinition> queries{all, page, lastPage};
    for (WireTestClient *client : {manager.get(), member.get()}) {
        for (size_t q = 0; q < queries.size(); ++q) {
            ASSERT_EQ(WireTestClient::outcome(client->request(wire::kOpListenQuery, fields({{QStringLiteral("listen"), int(q) + 1},
                                                                                          {QStringLiteral("query"), cloud::WireCodec::encodeQuery(queries[q])}}))),
                      QStringLiteral("ok"));
        }
    }

    const auto memberMayRead = [&](const cloud::StoredDocument &doc) {
        if (doc.fields.count(QStringLiteral("createdByUserId")) && doc.fields.at(QStringLiteral("createdByUserId")).toString() == memberUid)
            return true;
        const auto grants = doc.fields.find(QStringLiteral("visibleToUserIds"));
        if (grants == doc.fields.end() || !grants->second.isArray())
            return false;
        for (const cloud::Value &uid : grants->second.toArray()) {
            if (uid.isString() && uid.toString() == memberUid)
                return true;
        }
        return false;
    };
    size_t checkedPushes = 0;
    bool memberManages = false;
    const auto checkStep = [&](const char *step) {
        for (WireTestClient *client : {manager.get(), member.get()}) {
            for (size_t q = 0; q < queries.size(); ++q) {
                const QJsonObject fresh = client->request(wire::kOpQueryRun, fields({{QStringLiteral("query"), cloud::WireCodec::encodeQuery(queries[q])}}));
                ASSERT_EQ(WireTestClient::outcome(fresh), QStringLiteral("ok")) << step;
                const std::vector<cloud::StoredDocument> expected = cloud::WireCodec::decodeDocuments(fresh.value(QStringLiteral("docs")));
                const bool caughtUp = testsupport::waitUntil([&] { return sameDocuments(heldResult(client->pushes(), int(q) + 1), expected); });
                EXPECT_TRUE(caughtUp) << step << ", " << (client == manager.get() ? "manager" : "member") << ", query " << q << ": holds "
                                      << describe(heldResult(client->pushes(), int(q) + 1)).toStdString() << " where a fresh query gives "
                                      << describe(expected).toStdString();
            }
        }
        // What the member was sent while it was a plain member: a snapshot or an added or
        // modified document it may read; a removal names the document as the member last saw it.
        for (; checkedPushes < member->pushes().size(); ++checkedPushes) {
            const QJsonObject &push = member->pushes()[checkedPushes];
            EXPECT_FALSE(push.contains(QStringLiteral("error"))) << step;
            if (memberManages)
                continue;
            const std::vector<cloud::StoredDocument> snapshot = push.contains(QStringLiteral("snapshot"))
                ? cloud::WireCodec::decodeDocuments(push.value(QStringLiteral("snapshot"))) : std::vector<cloud::StoredDocument>{};
            for (const cloud::StoredDocument &doc : snapshot)
                EXPECT_TRUE(memberMayRead(doc)) << step << ": the member was sent " << doc.path.toString().toStdString();
            const std::vector<cloud::ListenerHub::Change> changes = push.contains(QStringLiteral("changes"))
                ? cloud::WireCodec::decodeChanges(push.value(QStringLiteral("changes"))) : std::vector<cloud::ListenerHub::Change>{};
            for (const cloud::ListenerHub::Change &change : changes) {
                if (change.type != cloud::ListenerHub::ChangeType::Removed) {
                    EXPECT_TRUE(memberMayRead(change.document)) << step << ": the member was sent " << change.document.path.toString().toStdString();
                }
            }
        }
    };
    checkStep("first snapshots");

    struct Step {
        const char *name;
        std::vector<cloud::Mutation> mutations;
        bool memberManages = false;
    };
    const std::vector<Step> steps{
        {"insert inside, readable by the member", {offer(QStringLiteral("m3"), 5, memberUid)}},
        {"insert inside, not readable by the member", {offer(QStringLiteral("x2"), 1, managerUid)}},
        {"insert outside the collection", {setDocument(QStringLiteral("companies/c1/modular_tank/root/scratch/o1"), {{"n", 1}})}},
        {"insert without the order field (outside every query)", {setDocument(offers + QStringLiteral("u1"), {{"createdByUserId", memberUid}})}},
        {"modify inside without moving", {offer(QStringLiteral("m1"), 10, memberUid, {cloud::Value(QStringLiteral("someone"))})}},
        {"modify that changes the order", {offer(QStringLiteral("m2"), 2, memberUid)}},
        {"a granted offer's grant withdrawn", {offer(QStringLiteral("g1"), 20, managerUid)}},
        {"an unreadable offer granted", {offer(QStringLiteral("x1"), 3, managerUid, {cloud::Value(memberUid)})}},
        {"the first of a full page deleted (refilled from beyond it)", {remove(QStringLiteral("x2")), remove(QStringLiteral("m3"))}},
        {"a document from beyond the page moves into it", {offer(QStringLiteral("m1"), 0, memberUid)}},
        {"a page member moves beyond the page", {offer(QStringLiteral("m1"), 99, memberUid)}},
        {"the member made a manager (sees every offer)", {setDocument(QStringLiteral("companies/c1/users/") + memberUid, {{"isManager", true}})}, true},
        {"and back to a member", {setDocument(QStringLiteral("companies/c1/users/") + memberUid, {{"isManager", false}})}},
        {"several in one commit", {offer(QStringLiteral("a1"), 7, memberUid), offer(QStringLiteral("m2"), 50, memberUid), remove(QStringLiteral("x1")),
                                   offer(QStringLiteral("x3"), 6, managerUid)}},
        {"the whole collection deleted", {remove(QStringLiteral("m1")), remove(QStringLiteral("g1")), remove(QStringLiteral("m2")), remove(QStringLiteral("a1")),
                                          remove(QStringLiteral("x3")), remove(QStringLiteral("u1"))}},
        {"a new one after", {offer(QStringLiteral("m9"), 9, memberUid)}},
    };
    for (const Step &step : steps) {
        memberManages = step.memberManages;
        store_->commitNow(step.mutations);
        checkStep(step.name);
        if (HasFailure())
            return;
    }
}

// Pages and gets go out as the store holds the documents: every field whatever the query looks
// at, and only what the caller may read, a member's list judged document by document.
TEST_P(ServerOnEitherStorage, PagesAndGetsCarryWholeDocumentsAndOnlyWhatTheCallerMayRead)
{
    auto manager = connect();
    auto member = connect();
    const auto [managerUid, memberUid] = seatManagerAndMember(*manager, *member);
    const QString offers = QStringLiteral("companies/c1/modular_tank/root/offers");
    const auto offer = [&](const QString &id, qint64 n, const QString &status, const QString &creator, const cloud::ArrayValue &grants = {}) {
        return setDocument(offers + QLatin1Char('/') + id,
                           {{"n", n}, {"status", status}, {"createdByUserId", creator}, {"visibleToUserIds", grants},
                            {"customer", cloud::MapValue{{QStringLiteral("name"), cloud::Value(QString::fromUtf8("Lämpö \"Oy\" 🌡️"))},
                                                         {QStringLiteral("share"), cloud::Value(0.25)}}},
                            {"drawing", cloud::Value::fromBytes(QByteArray("\x00\x01\xfe", 3))}});
    };
    store_->commitNow({offer(QStringLiteral("m1"), 10, QStringLiteral("open"), memberUid), offer(QStringLiteral("g1"), 20, QStringLiteral("open"), managerUid, {cloud::Value(memberUid)}),
                       offer(QStringLiteral("x1"), 30, QStringLiteral("open"), managerUid), offer(QStringLiteral("m2"), 40, QStringLiteral("open"), memberUid),
                       offer(QStringLiteral("m3"), 50, QStringLiteral("closed"), memberUid), offer(QStringLiteral("x2"), 60, QStringLiteral("open"), managerUid)});

    cloud::QueryDefinition open;
    open.collection = cloud::ResourcePath::collection(offers);
    open.filters.push_back({cloud::FieldPath({QStringLiteral("status")}), cloud::QueryDefinition::Operator::Equal, cloud::Value(QStringLiteral("open"))});
    open.orderBy.push_back({cloud::FieldPath({QStringLiteral("n")}), true});
    cloud::QueryDefinition page = open;
    page.limit = 3;
    // The maintenance handle reads whole documents; the member's page is the first three of those
    // the member may read.
    const std::vector<cloud::StoredDocument> everything = store_->runQueryNow(open);
    const std::vector<cloud::StoredDocument> managersPage(everything.begin(), everything.begin() + 3);
    std::vector<cloud::StoredDocument> membersPage;
    for (const cloud::StoredDocument &doc : everything) {
        const QString id = doc.path.lastSegment();
        if (membersPage.size() < 3 && (id == QStringLiteral("m1") || id == QStringLiteral("g1") || id == QStringLiteral("m2")))
            membersPage.push_back(doc);
    }
    ASSERT_EQ(managersPage.size(), 3u);
    ASSERT_EQ(membersPage.size(), 3u);
    for (const auto &[client, expected] : {std::pair{manager.get(), managersPage}, std::pair{member.get(), membersPage}}) {
        const QJsonObject reply = client->request(wire::kOpQueryRun, fields({{QStringLiteral("query"), cloud::WireCodec::encodeQuery(page)}}));
        ASSERT_EQ(WireTestClient::outcome(reply), QStringLiteral("ok"));
        EXPECT_EQ(reply.value(QStringLiteral("docs")).toArray(), cloud::WireCodec::encodeDocuments(expected)) << (client == manager.get() ? "manager" : "member");
    }

    const auto get = [&](WireTestClient &client, const QString &id) {
        return client.request(wire::kOpDocGet, fields({{QStringLiteral("path"), QString(offers + QLatin1Char('/') + id)}}));
    };
    for (const QString &id : {QStringLiteral("x1"), QStringLiteral("g1")}) {
        const QJsonObject reply = get(*(id == QStringLiteral("x1") ? manager : member), id);
        ASSERT_EQ(WireTestClient::outcome(reply), QStringLiteral("ok"));
        EXPECT_EQ(reply.value(QStringLiteral("doc")), cloud::WireCodec::encodeOptionalDocument(store_->getDocumentNow(cloud::ResourcePath::document(offers + QLatin1Char('/') + id))));
    }
    const QJsonObject missing = get(*manager, QStringLiteral("none"));
    ASSERT_EQ(WireTestClient::outcome(missing), QStringLiteral("ok"));
    EXPECT_TRUE(missing.contains(QStringLiteral("doc")) && missing.value(QStringLiteral("doc")).isNull());
    // Another's offer the member was not granted stays refused, whole or in a page.
    EXPECT_EQ(WireTestClient::outcome(get(*member, QStringLiteral("x1"))), QStringLiteral("permission-denied"));
}

// A reply longer than a WebSocket frame (512 KiB, as QWebSocket cuts its messages) goes out in
// several, and text beyond ASCII as its UTF-8: the client reads exactly what the store holds.
TEST_F(ServerTest, AReplyLongerThanAFrameArrivesWholeWithItsTextIntact)
{
    auto manager = connect();
    auto member = connect();
    seatManagerAndMember(*manager, *member);
    const QString offers = QStringLiteral("companies/c1/modular_tank/root/offers");
    QByteArray drawing(400 * 1024, Qt::Uninitialized);
    for (qsizetype i = 0; i < drawing.size(); ++i)
        drawing[i] = char(i * 7919 % 251);
    std::vector<cloud::Mutation> writes;
    for (const QString &id : {QStringLiteral("big-1"), QStringLiteral("big-2"), QString::fromUtf8("Lämpö-🌡️")}) {
        writes.push_back(setDocument(offers + QLatin1Char('/') + id,
                                     {{"customer", QString::fromUtf8("Lämpö \"Oy\" 🌡️")}, {"drawing", cloud::Value::fromBytes(drawing)}}));
    }
    store_->commitNow(writes);

    cloud::QueryDefinition all;
    all.collection = cloud::ResourcePath::collection(offers);
    const QJsonObject reply = manager->request(wire::kOpQueryRun, fields({{QStringLiteral("query"), cloud::WireCodec::encodeQuery(all)}}));
    ASSERT_EQ(WireTestClient::outcome(reply), QStringLiteral("ok"));
    ASSERT_GT(QJsonDocument(reply).toJson(QJsonDocument::Compact).size(), 2 * 512 * 1024);
    EXPECT_EQ(reply.value(QStringLiteral("docs")).toArray(), cloud::WireCodec::encodeDocuments(store_->runQueryNow(all)));
    // The connection goes on: the next (small) reply comes after the long one.
    const QJsonObject one = manager->request(wire::kOpDocGet, fields({{QStringLiteral("path"), QString(offers + QString::fromUtf8("/Lämpö-🌡️"))}}));
    ASSERT_EQ(WireTestClient::outcome(one), QStringLiteral("ok"));
    EXPECT_EQ(one.value(QStringLiteral("doc")).toObject().value(QStringLiteral("path")).toString(), offers + QString::fromUtf8("/Lämpö-🌡️"));
}

TEST_P(ServerOnEitherStorage, RunsTheBackEndsFunctionsAsTheCaller)
{
    // The same functions as the application registers in embedded mode.
    EXPECT_TRUE(server_->registry()->names().contains(QStringLiteral("deleteAccount")));
    auto client = connect();
    const QString uid = signUp(*client, QStringLiteral("caller@firm.test"));
    EXPECT_EQ(WireTestClient::outcome(client->request(wire::kOpCall, fields({{QStringLiteral("name"), QStringLiteral("noSuchFunction")},
                                                                              {QStringLiteral("callId"), QStringLiteral("call-1")},
                                                                              {QStringLiteral("data"), cloud::WireCodec::encodeFields({})}}))),
              QStringLiteral("not-found"));
    // Deleting one's own account runs as the caller and ends the caller's sign-in.
    const QJsonObject deleted = client->request(wire::kOpCall, fields({{QStringLiteral("name"), QStringLiteral("deleteAccount")},
                                                                      {QStringLiteral("callId"), QStringLiteral("call-2")},
                                                                      {QStringLiteral("data"), cloud::WireCodec::encodeFields({})}}));
    EXPECT_EQ(WireTestClient::outcome(deleted), QStringLiteral("ok")) << QJsonDocument(deleted).toJson().toStdString();
    EXPECT_EQ(WireTestClient::outcome(client->request(wire::kOpDocGet, fields({{QStringLiteral("path"), QString(QStringLiteral("global_users/") + uid)}}))),
              QStringLiteral("unauthenticated"));
}

TEST_P(ServerOnEitherStorage, ACommitSentAgainUnderTheSameIdLandsOnce)
{
    auto client = connect();
    const QString uid = signUp(*client, QStringLiteral("owner@firm.test"));
    seatIn(uid, QStringLiteral("c1"));
    const auto commit = [&](const char *id, int n) {
        return client->request(wire::kOpCommit, fields({{QStringLiteral("commitId"), QString::fromLatin1(id)},
                                                        {QStringLiteral("mutations"), cloud::WireCodec::encodeMutations(
                                                                                          {setDocument(QStringLiteral("companies/c1/modular_tank/root/scratch/t1"), {{"n", n}})})}}));
    };
    const auto status = [&](const char *id) {
        return client->request(wire::kOpCommitStatus, fields({{QStringLiteral("commitId"), QString::fromLatin1(id)}}))
            .value(QStringLiteral("committed")).toBool();
    };
    // An id asked about before its commit arrived is settled as not committed: the commit that
    // still comes in later (from a connection that was dying) is refused.
    EXPECT_FALSE(status("late"));
    EXPECT_EQ(WireTestClient::outcome(commit("late", 7)), QStringLiteral("failed-precondition"));
    EXPECT_FALSE(status("late"));
    EXPECT_FALSE(store_->getDocumentNow(cloud::ResourcePath::document(QStringLiteral("companies/c1/modular_tank/root/scratch/t1"))));

    ASSERT_EQ(WireTestClient::outcome(commit("first", 1)), QStringLiteral("ok"));
    EXPECT_TRUE(status("first"));
    // The retry of a commit that landed (its answer was lost) is answered, not applied again.
    store_->commitNow({setDocument(QStringLiteral("companies/c1/modular_tank/root/scratch/t1"), {{"n", 5}})});
    EXPECT_TRUE(commit("first", 1).value(QStringLiteral("committed")).toBool());
    EXPECT_EQ(store_->getDocumentNow(cloud::ResourcePath::document(QStringLiteral("companies/c1/modular_tank/root/scratch/t1")))->fields.at(QStringLiteral("n")), cloud::Value(5));

    // Another account cannot learn about this account's commit ids.
    auto other = connect();
    signUp(*other, QStringLiteral("other@firm.test"));
    EXPECT_FALSE(other->request(wire::kOpCommitStatus, fields({{QStringLiteral("commitId"), QStringLiteral("first")}}))
                     .value(QStringLiteral("committed")).toBool());
}

// Many connections commit at once, each without waiting for its answers, so the server's writer
// takes several of them together: every commit is answered on its own, a refused one fails alone
// with its own reason, one id sent twice lands once, every trigger runs once, a listener sees
// every commit, and every commit answered done is in the database once the server is gone.
TEST_P(ServerOnEitherStorage, CommitsSentTogetherAreEachAnsweredOnDiskAndRefusedAlone)
{
    constexpr int kWriters = 12;
    constexpr int kCommitsEach = 3;
    const QString settings = QStringLiteral("companies/c1/modular_tank/root/scratch/");
    std::map<QString, int> runs;
    server_->triggers()->registerTrigger(QStringLiteral("countSettingsWrites"), QStringLiteral("companies/{companyId}/modular_tank/root/scratch/{id}"),
                                         [&runs](cloud::TriggerEvent event) -> QCoro::Task<void> {
                                             ++runs[event.path];
                                             co_return;
                                         });

    // One account on every connection: signed up once, the others present its ID token.
    std::vector<std::unique_ptr<WireTestClient>> writers;
    writers.push_back(connect());
    ASSERT_EQ(WireTestClient::outcome(writers[0]->hello()), QStringLiteral("ok"));
    const QJsonObject signedUp = writers[0]->request(wire::kOpAuthSignUp, fields({{QStringLiteral("email"), QStringLiteral("many@firm-one.test")},
                                                                                  {QStringLiteral("password"), QStringLiteral("secret-42")}}));
    ASSERT_EQ(WireTestClient::outcome(signedUp), QStringLiteral("ok"));
    seatIn(signedUp.value(QStringLiteral("user")).toObject().value(QStringLiteral("uid")).toString(), QStringLiteral("c1"));
    const QString idToken = signedUp.value(QStringLiteral("idToken")).toString();
    for (int i = 1; i <= kWriters; ++i) {
        writers.push_back(connect());
        ASSERT_EQ(WireTestClient::outcome(writers.back()->hello()), QStringLiteral("ok"));
        ASSERT_EQ(WireTestClient::outcome(writers.back()->request(wire::kOpToken, fields({{QStringLiteral("idToken"), idToken}}))), QStringLiteral("ok"));
    }
    // The last connection only listens.
    std::unique_ptr<WireTestClient> watcher = std::move(writers.back());
    writers.pop_back();
    cloud::QueryDefinition all;
    all.collection = cloud::ResourcePath::collection(settings.chopped(1));
    ASSERT_EQ(WireTestClient::outcome(watcher->request(wire::kOpListenQuery, fields({{QStringLiteral("listen"), 1}, {QStringLiteral("query"), cloud::WireCodec::encodeQuery(all)}}))),
              QStringLiteral("ok"));
    std::set<QString> seen;
    size_t pushesRead = 0;
    const auto watcherSees = [&](const std::set<QString> &paths) {
        return testsupport::waitUntil([&] {
            for (; pushesRead < watcher->pushes().size(); ++pushesRead) {
                const QJsonObject &push = watcher->pushes()[pushesRead];
                if (push.contains(QStringLiteral("snapshot"))) {
                    for (const cloud::StoredDocument &doc : cloud::WireCodec::decodeDocuments(push.value(QStringLiteral("snapshot"))))
                        seen.insert(doc.path.toString());
                }
                if (push.contains(QStringLiteral("changes"))) {
                    for (const cloud::ListenerHub::Change &change : cloud::WireCodec::decodeChanges(push.value(QStringLiteral("changes"))))
                        seen.insert(change.document.path.toString());
                }
            }
            return std::includes(seen.begin(), seen.end(), paths.begin(), paths.end());
        });
    };
    ASSERT_TRUE(testsupport::waitUntil([&] { return !watcher->pushes().empty(); }));

    const auto commit = [&](WireTestClient &client, const QString &id, std::vector<cloud::Mutation> mutations) {
        return client.send(wire::kOpCommit, fields({{QStringLiteral("commitId"), id}, {QStringLiteral("mutations"), cloud::WireCodec::encodeMutations(mutations)}}));
    };
    cloud::Mutation stale;
    stale.kind = cloud::Mutation::Kind::Verify;
    stale.path = cloud::ResourcePath::document(settings + QStringLiteral("never"));
    stale.expectedVersion = 42;
    cloud::Mutation sharedBump = setDocument(settings + QStringLiteral("shared"), {{"n", cloud::FieldValue::increment(qint64(1))}});
    sharedBump.mergeMask = std::vector<cloud::FieldPath>{cloud::FieldPath::fromDotted(QStringLiteral("n"))};

    struct Sent {
        WireTestClient *client;
        int id;
        QString expected;
    };
    std::vector<Sent> sent;
    std::set<QString> landed;
    for (int k = 0; k < kCommitsEach; ++k) {
        for (int i = 0; i < kWriters; ++i) {
            const QString path = settings + QStringLiteral("w%1_%2").arg(i).arg(k);
            sent.push_back({writers[size_t(i)].get(), commit(*writers[size_t(i)], QStringLiteral("c%1_%2").arg(i).arg(k), {setDocument(path, {{"n", k}})}),
                            QStringLiteral("ok")});
            landed.insert(path);
        }
        if (k == 1) {
            // Refused by the rules (another firm's settings), and by a precondition, among the rest.
            sent.push_back({writers[0].get(), commit(*writers[0], QStringLiteral("forbidden"),
                                                     {setDocument(QStringLiteral("companies/c2/modular_tank/root/scratch/x"), {{"n", 1}}),
                                                      setDocument(settings + QStringLiteral("with_forbidden"), {{"n", 1}})}),
                            QStringLiteral("permission-denied")});
            sent.push_back({writers[1].get(), commit(*writers[1], QStringLiteral("stale"), {stale, setDocument(settings + QStringLiteral("with_stale"), {{"n", 1}})}),
                            QStringLiteral("aborted")});
            // The same commit from two connections at once (a retry racing its first sending).
            sent.push_back({writers[2].get(), commit(*writers[2], QStringLiteral("twice"), {sharedBump}), QStringLiteral("ok")});
            sent.push_back({writers[3].get(), commit(*writers[3], QStringLiteral("twice"), {sharedBump}), QStringLiteral("ok")});
            landed.insert(settings + QStringLiteral("shared"));
        }
    }
    for (const Sent &request : sent)
        EXPECT_EQ(WireTestClient::outcome(request.client->reply(request.id)), request.expected) << request.id;

    EXPECT_TRUE(watcherSees(landed));
    EXPECT_FALSE(seen.count(settings + QStringLiteral("with_forbidden")));
    EXPECT_FALSE(seen.count(settings + QStringLiteral("with_stale")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return runs.size() == landed.size() && server_->triggers()->pendingCount() == 0; }));
    for (const auto &[path, count] : runs)
        EXPECT_EQ(count, 1) << path.toStdString();
    EXPECT_TRUE(std::all_of(landed.begin(), landed.end(), [&](const QString &path) { return runs.count(path) == 1; }));
    server_->triggers()->unregisterTrigger(QStringLiteral("countSettingsWrites"));

    // The server is gone; a new handle on its database finds every commit answered done.
    writers.clear();
    watcher.reset();
    server_.reset();
    store_.reset();
    const auto reopened = std::make_shared<cloud::LocalDocumentBackend>(
        cloud::StorageFactory::documentEngine(settings_.deployment.backendEngine, settings_.storageLocation()), nullptr);
    for (const QString &path : landed)
        EXPECT_TRUE(reopened->getDocumentNow(cloud::ResourcePath::document(path))) << path.toStdString();
    EXPECT_EQ(reopened->getDocumentNow(cloud::ResourcePath::document(settings + QStringLiteral("shared")))->fields.at(QStringLiteral("n")), cloud::Value(1));
    for (const char *refused : {"companies/c2/modular_tank/root/scratch/x", "companies/c1/modular_tank/root/scratch/with_forbidden",
                                "companies/c1/modular_tank/root/scratch/with_stale"})
        EXPECT_FALSE(reopened->getDocumentNow(cloud::ResourcePath::document(QString::fromLatin1(refused)))) << refused;
}

TEST_P(ServerOnEitherStorage, ARevokedSignInIsRefusedAndToldItEndedAnExpiredTokenOnlyRefused)
{
    auto client = connect();
    ASSERT_EQ(WireTestClient::outcome(client->hello()), QStringLiteral("ok"));
    const QJsonObject session = client->request(wire::kOpAuthSignUp, fields({{QStringLiteral("email"), QStringLiteral("kicked@firm.test")},
                                                                              {QStringLiteral("password"), QStringLiteral("secret-42")}}));
    const QString uid = session.value(QStringLiteral("user")).toObject().value(QStringLiteral("uid")).toString();
    seatIn(uid, QStringLiteral("c1"));
    const QJsonObject get = fields({{QStringLiteral("path"), QString(QStringLiteral("global_users/") + uid)}});
    ASSERT_EQ(WireTestClient::outcome(client->request(wire::kOpDocGet, get)), QStringLiteral("ok"));
    const std::shared_ptr<cloud::AccountStore> accounts = this->accounts();

    // The ID token's hour is over: refused until the client refreshes, but still signed in.
    const QByteArray refreshDigest = cloud::SecretToken::digest(session.value(QStringLiteral("refreshToken")).toString());
    accounts->setSessionIdToken(refreshDigest, cloud::SecretToken::digest(session.value(QStringLiteral("idToken")).toString()), 1);
    EXPECT_EQ(WireTestClient::outcome(client->request(wire::kOpDocGet, get)), QStringLiteral("unauthenticated"));
    EXPECT_TRUE(client->pushes().empty());
    const QJsonObject refreshed = client->request(wire::kOpAuthRefresh, fields({{QStringLiteral("refreshToken"), session.value(QStringLiteral("refreshToken"))}}));
    ASSERT_EQ(WireTestClient::outcome(refreshed), QStringLiteral("ok"));
    EXPECT_NE(refreshed.value(QStringLiteral("idToken")), session.value(QStringLiteral("idToken")));
    ASSERT_EQ(WireTestClient::outcome(client->request(wire::kOpDocGet, get)), QStringLiteral("ok"));

    // Signed out everywhere (an administrator revoked the seat): refused, and told so once.
    accounts->deleteSessionsOf(uid, QByteArray());
    EXPECT_EQ(WireTestClient::outcome(client->request(wire::kOpDocGet, get)), QStringLiteral("unauthenticated"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !client->pushes().empty(); }));
    EXPECT_EQ(client->pushes().back().value(QStringLiteral("event")).toString(), QString::fromLatin1(wire::kEventSessionEnded));
    EXPECT_EQ(WireTestClient::outcome(client->request(wire::kOpAuthRefresh, fields({{QStringLiteral("refreshToken"), session.value(QStringLiteral("refreshToken"))}}))),
              QStringLiteral("user-token-expired"));
}

// The readers keep whom an ID token stands for, and the records the rules read, only while
// nothing was committed since: a sign-in revoked, an account switched off, a token run out, a role
// or a seat taken away between two reads is refused at the very next read, whichever reader
// answers it. The same sign-in reads on several connections at once, so each reader has answered
// it before the change.
TEST_P(ServerOnEitherStorage, AReadRightAfterTheSignInOrTheRoleChangedIsRefusedWhicheverReaderAnswers)
{
    restart({{QStringLiteral("KORVALINE_SERVER_READER_THREADS"), QStringLiteral("3")}});
    const QString offers = QStringLiteral("companies/c1/modular_tank/root/offers");
    store_->commitNow({setDocument(offers + QStringLiteral("/theirs"), {{"n", 1}, {"status", "open"}, {"createdByUserId", "someone-else"}, {"visibleToUserIds", cloud::ArrayValue{}}})});
    cloud::QueryDefinition page;
    page.collection = cloud::ResourcePath::collection(offers);
    page.orderBy.push_back({cloud::FieldPath({QStringLiteral("n")}), true});
    page.limit = 50;
    const QJsonObject get = fields({{QStringLiteral("path"), QString(offers + QStringLiteral("/theirs"))}});
    const QJsonObject query = fields({{QStringLiteral("query"), cloud::WireCodec::encodeQuery(page)}});
    // The outcome, and for a page how many documents it held.
    const auto answer = [](const QJsonObject &reply) {
        const QString outcome = WireTestClient::outcome(reply);
        return reply.contains(QStringLiteral("docs")) ? QStringLiteral("%1, %2 docs").arg(outcome).arg(reply.value(QStringLiteral("docs")).toArray().size()) : outcome;
    };

    const std::shared_ptr<cloud::AccountStore> accounts = this->accounts();
    const struct {
        const char *email;
        std::function<void(const QString &uid, const QJsonObject &session)> change;
        const char *get;
        const char *page;
    } cases[] = {
        {"revoked@firm-one.test", [&](const QString &uid, const QJsonObject &) { accounts->deleteSessionsOf(uid, QByteArray()); }, "unauthenticated", "unauthenticated"},
        {"switched-off@firm-one.test", [&](const QString &uid, const QJsonObject &) { accounts->setDisabled(uid, true); }, "unauthenticated", "unauthenticated"},
        {"run-out@firm-one.test",
         [&](const QString &, const QJsonObject &session) {
             accounts->setSessionIdToken(cloud::SecretToken::digest(session.value(QStringLiteral("refreshToken")).toString()),
                                         cloud::SecretToken::digest(session.value(QStringLiteral("idToken")).toString()), 1);
         },
         "unauthenticated", "unauthenticated"},
        {"demoted@firm-one.test",
         [&](const QString &uid, const QJsonObject &) {
             store_->commitNow({setDocument(QStringLiteral("companies/c1/users/") + uid, {{"isManager", false}})});
         },
         "permission-denied", "ok, 0 docs"},
        {"unseated@firm-one.test", [&](const QString &uid, const QJsonObject &) { seatIn(uid, QStringLiteral("c1"), false); }, "permission-denied", "permission-denied"},
    };
    for (const auto &scenario : cases) {
        SCOPED_TRACE(scenario.email);
        std::vector<std::unique_ptr<WireTestClient>> clients;
        clients.push_back(connect());
        ASSERT_EQ(WireTestClient::outcome(clients[0]->hello()), QStringLiteral("ok"));
        const QJsonObject session = clients[0]->request(wire::kOpAuthSignUp, fields({{QStringLiteral("email"), QString::fromLatin1(scenario.email)},
                                                                                       {QStringLiteral("password"), QStringLiteral("secret-42")}}));
        ASSERT_EQ(WireTestClient::outcome(session), QStringLiteral("ok"));
        const QString uid = session.value(QStringLiteral("user")).toObject().value(QStringLiteral("uid")).toString();
        seatIn(uid, QStringLiteral("c1"));
        for (int i = 0; i < 3; ++i) {
            clients.push_back(connect());
            ASSERT_EQ(WireTestClient::outcome(clients.back()->hello()), QStringLiteral("ok"));
            ASSERT_EQ(WireTestClient::outcome(clients.back()->request(wire::kOpToken, fields({{QStringLiteral("idToken"), session.value(QStringLiteral("idToken"))}}))),
                      QStringLiteral("ok"));
        }
        // Every connection sends its reads without waiting, so the readers answer them side by side.
        const auto readEverywhere = [&](const QString &expectedGet, const QString &expectedPage) {
            std::vector<std::pair<WireTestClient *, int>> gets;
            std::vector<std::pair<WireTestClient *, int>> pages;
            for (int round = 0; round < 3; ++round) {
                for (const auto &client : clients) {
                    gets.emplace_back(client.get(), client->send(wire::kOpDocGet, get));
                    pages.emplace_back(client.get(), client->send(wire::kOpQueryRun, query));
                }
            }
            for (const auto &[client, id] : gets)
                EXPECT_EQ(answer(client->reply(id)), expectedGet) << id;
            for (const auto &[client, id] : pages)
                EXPECT_EQ(answer(client->reply(id)), expectedPage) << id;
        };
        readEverywhere(QStringLiteral("ok"), QStringLiteral("ok, 1 docs"));
        readEverywhere(QStringLiteral("ok"), QStringLiteral("ok, 1 docs"));
        scenario.change(uid, session);
        readEverywhere(QString::fromLatin1(scenario.get), QString::fromLatin1(scenario.page));
    }
}

// A commit that was answered does not look at its sign-in again afterwards; the next one does:
// an account switched off, or a sign-in ended, behind the connection's back is refused at its
// next commit and told the sign-in ended, however many commits were answered before.
TEST_P(ServerOnEitherStorage, ACommitAfterTheSignInEndedBehindItsBackIsRefusedAndToldSo)
{
    const std::shared_ptr<cloud::AccountStore> accounts = this->accounts();
    const struct {
        const char *email;
        std::function<void(const QString &uid)> end;
    } cases[] = {
        {"switched-off@firm-one.test", [&](const QString &uid) { accounts->setDisabled(uid, true); }},
        {"signed-out@firm-one.test", [&](const QString &uid) { accounts->deleteSessionsOf(uid, QByteArray()); }},
    };
    for (const auto &scenario : cases) {
        SCOPED_TRACE(scenario.email);
        auto client = connect();
        ASSERT_EQ(WireTestClient::outcome(client->hello()), QStringLiteral("ok"));
        const QJsonObject session = client->request(wire::kOpAuthSignUp, fields({{QStringLiteral("email"), QString::fromLatin1(scenario.email)},
                                                                                  {QStringLiteral("password"), QStringLiteral("secret-42")}}));
        ASSERT_EQ(WireTestClient::outcome(session), QStringLiteral("ok"));
        const QString uid = session.value(QStringLiteral("user")).toObject().value(QStringLiteral("uid")).toString();
        seatIn(uid, QStringLiteral("c1"));
        const auto commit = [&](int n) {
            const cloud::Mutation write = setDocument(QStringLiteral("companies/c1/modular_tank/root/scratch/%1_%2").arg(uid).arg(n), {{"n", n}});
            return WireTestClient::outcome(client->request(wire::kOpCommit, fields({{QStringLiteral("commitId"), QStringLiteral("%1_%2").arg(uid).arg(n)},
                                                                                     {QStringLiteral("mutations"), cloud::WireCodec::encodeMutations({write})}})));
        };
        for (int n = 0; n < 3; ++n)
            ASSERT_EQ(commit(n), QStringLiteral("ok"));
        EXPECT_TRUE(client->pushes().empty());

        scenario.end(uid);
        EXPECT_EQ(commit(3), QStringLiteral("unauthenticated"));
        ASSERT_TRUE(testsupport::waitUntil([&] { return !client->pushes().empty(); }));
        EXPECT_EQ(client->pushes().back().value(QStringLiteral("event")).toString(), QString::fromLatin1(wire::kEventSessionEnded));
        EXPECT_FALSE(store_->getDocumentNow(cloud::ResourcePath::document(QStringLiteral("companies/c1/modular_tank/root/scratch/%1_3").arg(uid))));
        EXPECT_TRUE(store_->getDocumentNow(cloud::ResourcePath::document(QStringLiteral("companies/c1/modular_tank/root/scratch/%1_2").arg(uid))));
    }
}

TEST_F(ServerTest, AuthCallsAreLimitedPerConnection)
{
    auto noisy = connect();
    auto quiet = connect();
    ASSERT_EQ(WireTestClient::outcome(noisy->hello()), QStringLiteral("ok"));
    ASSERT_EQ(WireTestClient::outcome(quiet->hello()), QStringLiteral("ok"));
    const QJsonObject forged = fields({{QStringLiteral("idToken"), QStringLiteral("guess")}});
    for (int i = 0; i < wire::kMaxAuthCallsPerMinute; ++i)
        ASSERT_EQ(WireTestClient::outcome(noisy->request(wire::kOpToken, forged)), QStringLiteral("unauthenticated"));
    EXPECT_EQ(WireTestClient::outcome(noisy->request(wire::kOpToken, forged)), QStringLiteral("too-many-requests"));
    EXPECT_EQ(WireTestClient::outcome(quiet->request(wire::kOpToken, forged)), QStringLiteral("unauthenticated"));
}

TEST_F(ServerTest, AnOversizedMessageClosesOnlyItsOwnConnection)
{
    for (const char *networkThreads : {"1", "3"}) {
        restart({{QStringLiteral("KORVALINE_SERVER_NETWORK_THREADS"), QString::fromLatin1(networkThreads)}});
        auto big = connect();
        auto bystander = connect();
        ASSERT_EQ(WireTestClient::outcome(bystander->hello()), QStringLiteral("ok"));
        big->sendRaw(QString(int(wire::kMaxRequestBytes) + 1, QLatin1Char('x')));
        ASSERT_TRUE(testsupport::waitUntil([&] { return big->socket().state() == QAbstractSocket::UnconnectedState; }));
        // On a thread of its own the server closes while the client is still sending the rest,
        // and the system then cuts the connection (a reset) rather than waiting for the close
        // frame to be read; on the test's thread the client has sent it all by then.
        if (QLatin1String(networkThreads) == QLatin1String("1")) {
            EXPECT_EQ(big->socket().closeCode(), QWebSocketProtocol::CloseCodeTooMuchData);
        }
        EXPECT_EQ(WireTestClient::outcome(bystander->hello()), QStringLiteral("ok"));
    }
}

TEST_F(ServerTest, NumbersOutOfRangeAreRefusedWhileOtherClientsAreAnswered)
{
    auto hostile = connect();
    auto bystander = connect();
    seatIn(signUp(*hostile, QStringLiteral("hostile@firm-one.test")), QStringLiteral("c1"));
    const QString bystanderUid = signUp(*bystander, QStringLiteral("bystander@firm-one.test"));
    seatIn(bystanderUid, QStringLiteral("c1"));
    store_->commitNow({setDocument(QStringLiteral("companies/c1/modular_tank/root/scratch/t1"), {{"n", 1}})});

    // Written by hand: no JSON writer makes some of these, and a number must reach the server as sent.
    const QString query = QStringLiteral(R"({"id":%1,"op":"query.run","query":{"collection":"companies/c1/modular_tank/root/scratch",)"
                                         R"("filters":[],"orderBy":[{"field":["n"],"desc":false}],"limit":LIMIT}})");
    const std::vector<const char *> limits = {"9223372036854775807", "\"9223372036854775807\"", "-1", "\"-1\"", "0",
                                              "1e308", "\"1e308\"", "-1e308", "\"NaN\"", "\"Infinity\"", "1.5",
                                              "10001", "\"ten\"", "true", "null", "[]"};
    std::vector<int> ids;
    for (const char *limit : limits)
        ids.push_back(hostile->sendTemplate(QString(query).replace(QStringLiteral("LIMIT"), QString::fromLatin1(limit))));
    // Another client is answered as usual while those are refused.
    EXPECT_EQ(WireTestClient::outcome(bystander->request(wire::kOpDocGet, fields({{QStringLiteral("path"), QStringLiteral("companies/c1/modular_tank/root/scratch/t1")}}))),
              QStringLiteral("ok"));
    for (size_t i = 0; i < limits.size(); ++i)
        EXPECT_EQ(WireTestClient::outcome(hostile->reply(ids[i])), QStringLiteral("invalid-argument")) << limits[i];

    // NaN itself is no JSON: the frame is refused whole, and the connection goes on.
    hostile->sendTemplate(QString(query).replace(QStringLiteral("LIMIT"), QStringLiteral("NaN")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !hostile->pushes().empty(); }));
    EXPECT_EQ(hostile->pushes().back().value(QStringLiteral("error")).toObject().value(QStringLiteral("code")).toString(),
              QStringLiteral("invalid-argument"));

    // In range it is an ordinary query, as a number and as a string.
    for (const char *limit : {"1", "\"10000\""}) {
        const QJsonObject answer = hostile->reply(hostile->sendTemplate(QString(query).replace(QStringLiteral("LIMIT"), QString::fromLatin1(limit))));
        ASSERT_EQ(WireTestClient::outcome(answer), QStringLiteral("ok")) << limit;
        EXPECT_EQ(answer.value(QStringLiteral("docs")).toArray().size(), 1) << limit;
    }
}

TEST_F(ServerTest, AClientsRequestsAreAnsweredInTheOrderSent)
{
    auto alice = connect();
    seatIn(signUp(*alice, QStringLiteral("alice@firm-one.test")), QStringLiteral("c1"));
    cloud::QueryDefinition settings;
    settings.collection = cloud::ResourcePath::collection(QStringLiteral("companies/c1/modular_tank/root/scratch"));
    // Sent together, without waiting: the query runs on a reader thread, yet after the commit.
    const int commit = alice->send(wire::kOpCommit, fields({{QStringLiteral("commitId"), QStringLiteral("a1")},
                                                            {QStringLiteral("mutations"), cloud::WireCodec::encodeMutations(
                                                                                              {setDocument(QStringLiteral("companies/c1/modular_tank/root/scratch/o1"), {{"n", 1}})})}}));
    const int read = alice->send(wire::kOpQueryRun, fields({{QStringLiteral("query"), cloud::WireCodec::encodeQuery(settings)}}));
    const QJsonObject answer = alice->reply(read);
    ASSERT_EQ(WireTestClient::outcome(alice->reply(commit)), QStringLiteral("ok"));
    ASSERT_EQ(WireTestClient::outcome(answer), QStringLiteral("ok"));
    EXPECT_EQ(answer.value(QStringLiteral("docs")).toArray().size(), 1);
}

// A commit is readable on the store's other handles once its group's COMMIT returned, before the
// flush that puts it on disk: a client that reads it then hears of it only after that flush, and
// the committing client's answer comes after it too.
TEST_F(ServerTest, WhatAReadFindsIsToldOnlyOnceTheLogHoldingItIsOnDisk)
{
    FlushGate gate(server_->writer());

    auto alice = connect();
    auto bob = connect();
    seatIn(signUp(*alice, QStringLiteral("alice@firm-one.test")), QStringLiteral("c1"));
    seatIn(signUp(*bob, QStringLiteral("bob@firm-one.test")), QStringLiteral("c1"));
    const QString path = QStringLiteral("companies/c1/modular_tank/root/scratch/o1");
    const int commit = alice->send(wire::kOpCommit, fields({{QStringLiteral("commitId"), QStringLiteral("a1")},
                                                            {QStringLiteral("mutations"), cloud::WireCodec::encodeMutations({setDocument(path, {{"n", 1}})})}}));
    ASSERT_TRUE(testsupport::waitUntil([&] { return gate.entered() == 1 && store_->getDocumentNow(cloud::ResourcePath::document(path)).has_value(); }));
    const int read = bob->send(wire::kOpDocGet, fields({{QStringLiteral("path"), path}}));
    // Bob's answer is written and held for the flush.
    ASSERT_TRUE(testsupport::waitUntil([&] { return server_->writer().flushWaiters() == 1; }));
    EXPECT_FALSE(bob->answered(read));
    EXPECT_FALSE(alice->answered(commit));

    gate.open();
    const QJsonObject found = bob->reply(read);
    ASSERT_EQ(WireTestClient::outcome(found), QStringLiteral("ok"));
    EXPECT_EQ(cloud::WireCodec::decodeOptionalDocument(found.value(QStringLiteral("doc")))->fields.at(QStringLiteral("n")), cloud::Value(1));
    EXPECT_EQ(WireTestClient::outcome(alice->reply(commit)), QStringLiteral("ok"));
}

// A call's answer rests on what its handler read: it waits for the flush of every group those
// reads could have seen, and for none the writer began after them. A call that wrote is answered
// once its writes are on disk, while the record of its answer still waits for its flush; a repeat
// of the call meanwhile gets the same answer without running it again.
TEST_F(ServerTest, ACallsAnswerWaitsForTheFlushOfWhatItReadAndOfNoLaterGroup)
{
    // Open while the callers sign up and take their seats.
    FlushGate gate(server_->writer());
    gate.open();

    server_->registry()->registerCallable(QStringLiteral("readScratch"), [](cloud::CallableRequest request) -> QCoro::Task<cloud::MapValue> {
        const cloud::DocumentSnapshot found = co_await request.store.doc(request.data.at(QStringLiteral("path")).toString()).get();
        cloud::MapValue answer;
        answer[QStringLiteral("n")] = found.get(QStringLiteral("n"));
        co_return answer;
    });
    auto writes = std::make_shared<int>(0);
    server_->registry()->registerCallable(QStringLiteral("writeScratch"), [writes](cloud::CallableRequest request) -> QCoro::Task<cloud::MapValue> {
        ++*writes;
        cloud::MapValue written;
        written[QStringLiteral("n")] = 2;
        co_await request.store.doc(request.data.at(QStringLiteral("path")).toString()).set(written);
        co_return written;
    });
    auto alice = connect();
    auto bob = connect();
    seatIn(signUp(*alice, QStringLiteral("alice@firm-one.test")), QStringLiteral("c1"));
    seatIn(signUp(*bob, QStringLiteral("bob@firm-one.test")), QStringLiteral("c1"));
    const auto call = [&](const char *name, const QString &callId, const QString &path) {
        return bob->send(wire::kOpCall, fields({{QStringLiteral("name"), QString::fromLatin1(name)},
                                                {QStringLiteral("callId"), callId},
                                                {QStringLiteral("data"), cloud::WireCodec::encodeFields({{QStringLiteral("path"), path}})}}));
    };
    const auto commit = [&](const QString &commitId, const QString &path) {
        return alice->send(wire::kOpCommit, fields({{QStringLiteral("commitId"), commitId},
                                                    {QStringLiteral("mutations"), cloud::WireCodec::encodeMutations({setDocument(path, {{"n", 1}})})}}));
    };
    const auto readable = [&](const QString &path) { return store_->getDocumentNow(cloud::ResourcePath::document(path)).has_value(); };
    const QString scratch = QStringLiteral("companies/c1/modular_tank/root/scratch/");
    gate.shut();
    const int flushed = gate.entered();

    // What the handler read is not on disk yet: its answer waits for that flush.
    const int first = commit(QStringLiteral("a1"), scratch + QStringLiteral("o1"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return gate.entered() == flushed + 1 && readable(scratch + QStringLiteral("o1")); }));
    const int read = call("readScratch", QStringLiteral("read-1"), scratch + QStringLiteral("o1"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return server_->writer().flushWaiters() == 1; }));
    EXPECT_FALSE(bob->answered(read));
    gate.permit();
    const QJsonObject found = bob->reply(read);
    ASSERT_EQ(WireTestClient::outcome(found), QStringLiteral("ok"));
    EXPECT_EQ(cloud::WireCodec::decodeFields(found.value(QStringLiteral("data"))).at(QStringLiteral("n")), cloud::Value(1));
    EXPECT_EQ(WireTestClient::outcome(alice->reply(first)), QStringLiteral("ok"));

    // The call's write, then the record of its answer, each in a group of its own: the answer
    // goes once the write is on disk, while the record's flush is held.
    const int write = call("writeScratch", QStringLiteral("write-1"), scratch + QStringLiteral("b1"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return gate.entered() == flushed + 2; }));
    EXPECT_FALSE(bob->answered(write));
    gate.permit();
    ASSERT_TRUE(testsupport::waitUntil([&] { return gate.entered() == flushed + 3; }));
    const QJsonObject wrote = bob->reply(write);
    ASSERT_EQ(WireTestClient::outcome(wrote), QStringLiteral("ok"));
    EXPECT_EQ(gate.entered(), flushed + 3);
    EXPECT_TRUE(readable(scratch + QStringLiteral("b1")));
    // A commit of Alice's lands after the record and waits for its flush.
    const int later = commit(QStringLiteral("a2"), scratch + QStringLiteral("o2"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return readable(scratch + QStringLiteral("o2")); }));
    const int repeat = call("writeScratch", QStringLiteral("write-1"), scratch + QStringLiteral("b1"));
    gate.open();
    const QJsonObject repeated = bob->reply(repeat);
    ASSERT_EQ(WireTestClient::outcome(repeated), QStringLiteral("ok"));
    EXPECT_EQ(repeated.value(QStringLiteral("data")), wrote.value(QStringLiteral("data")));
    EXPECT_EQ(*writes, 1);
    EXPECT_EQ(WireTestClient::outcome(alice->reply(later)), QStringLiteral("ok"));
}

TEST_F(ServerTest, AReadPastTheRequestBudgetFailsAlone)
{
    // Reading and decoding this many documents takes far longer than a millisecond anywhere; a
    // single document never reaches a point where the budget is looked at.
    restart({{QStringLiteral("KORVALINE_SERVER_REQUEST_BUDGET_MS"), QStringLiteral("1")}});
    for (int batch = 0; batch < 3; ++batch) {
        std::vector<cloud::Mutation> writes;
        for (int i = 0; i < 10000; ++i)
            writes.push_back(setDocument(QStringLiteral("companies/c1/modular_tank/root/scratch/t%1").arg(batch * 10000 + i), {{"n", i}, {"text", QStringLiteral("some words to decode")}}));
        store_->commitNow(writes);
    }
    auto heavy = connect();
    auto bystander = connect();
    seatIn(signUp(*heavy, QStringLiteral("heavy@firm-one.test")), QStringLiteral("c1"));
    seatIn(signUp(*bystander, QStringLiteral("bystander@firm-one.test")), QStringLiteral("c1"));

    cloud::QueryDefinition everything;
    everything.collection = cloud::ResourcePath::collection(QStringLiteral("companies/c1/modular_tank/root/scratch"));
    const int scan = heavy->send(wire::kOpQueryRun, fields({{QStringLiteral("query"), cloud::WireCodec::encodeQuery(everything)}}));
    const QJsonObject one = bystander->request(wire::kOpDocGet, fields({{QStringLiteral("path"), QStringLiteral("companies/c1/modular_tank/root/scratch/t7")}}));
    EXPECT_EQ(WireTestClient::outcome(one), QStringLiteral("ok"));
    EXPECT_EQ(WireTestClient::outcome(heavy->reply(scan)), QStringLiteral("deadline-exceeded"));
    // The connection that asked too much goes on.
    EXPECT_EQ(WireTestClient::outcome(heavy->request(wire::kOpDocGet, fields({{QStringLiteral("path"), QStringLiteral("companies/c1/modular_tank/root/scratch/t8")}}))),
              QStringLiteral("ok"));
}

TEST_P(ServerOnEitherStorage, ReadsFromManyConnectionsAtOnceAreEachJudgedAsTheirOwnAccountInTheirOwnOrder)
{
    // Fewer reader threads than connections: each reader's handles serve one account after another.
    restart({{QStringLiteral("KORVALINE_SERVER_READER_THREADS"), QStringLiteral("3")}});
    const QString firms[] = {QStringLiteral("c1"), QStringLiteral("c2")};
    const auto settingsOf = [](const QString &firm) { return QStringLiteral("companies/%1/modular_tank/root/scratch").arg(firm); };
    for (const QString &firm : firms)
        store_->commitNow({setDocument(settingsOf(firm) + QStringLiteral("/seed"), {{"n", 0}})});
    struct Member {
        std::unique_ptr<WireTestClient> client;
        QString uid;
        QString firm;
        QString otherFirm;
        std::vector<int> queries;
        std::vector<int> ownGets;
        std::vector<int> foreignGets;
        std::vector<int> foreignQueries;
        std::vector<int> commits;
    };
    std::vector<Member> members;
    for (int i = 0; i < 8; ++i) {
        Member member;
        member.client = connect();
        member.firm = firms[i % 2];
        member.otherFirm = firms[(i + 1) % 2];
        member.uid = signUp(*member.client, QStringLiteral("member%1@%2.test").arg(i).arg(member.firm));
        seatIn(member.uid, member.firm);
        members.push_back(std::move(member));
    }

    // Every member sends all its requests without waiting, each query right after the member's
    // own commit; the readers answer all the connections' reads beside each other.
    constexpr int kRounds = 8;
    for (int round = 0; round < kRounds; ++round) {
        for (size_t i = 0; i < members.size(); ++i) {
            Member &m = members[i];
            cloud::QueryDefinition own;
            own.collection = cloud::ResourcePath::collection(settingsOf(m.firm));
            cloud::QueryDefinition foreign;
            foreign.collection = cloud::ResourcePath::collection(settingsOf(m.otherFirm));
            const QString path = settingsOf(m.firm) + QStringLiteral("/m%1-%2").arg(i).arg(round);
            m.commits.push_back(m.client->send(wire::kOpCommit, fields({{QStringLiteral("commitId"), QStringLiteral("m%1-%2").arg(i).arg(round)},
                                                                        {QStringLiteral("mutations"), cloud::WireCodec::encodeMutations({setDocument(path, {{"n", round}})})}})));
            m.queries.push_back(m.client->send(wire::kOpQueryRun, fields({{QStringLiteral("query"), cloud::WireCodec::encodeQuery(own)}})));
            m.ownGets.push_back(m.client->send(wire::kOpDocGet, fields({{QStringLiteral("path"), path}})));
            m.foreignGets.push_back(m.client->send(wire::kOpDocGet, fields({{QStringLiteral("path"), QString(settingsOf(m.otherFirm) + QStringLiteral("/seed"))}})));
            m.foreignQueries.push_back(m.client->send(wire::kOpQueryRun, fields({{QStringLiteral("query"), cloud::WireCodec::encodeQuery(foreign)}})));
        }
    }

    for (size_t i = 0; i < members.size(); ++i) {
        Member &m = members[i];
        for (int round = 0; round < kRounds; ++round) {
            SCOPED_TRACE(QStringLiteral("member %1, round %2").arg(i).arg(round).toStdString());
            ASSERT_EQ(WireTestClient::outcome(m.client->reply(m.commits[size_t(round)])), QStringLiteral("ok"));
            const QJsonObject query = m.client->reply(m.queries[size_t(round)]);
            ASSERT_EQ(WireTestClient::outcome(query), QStringLiteral("ok"));
            // The firm's own documents only, and at least everything this member had committed
            // by then.
            std::set<QString> seen;
            for (const cloud::StoredDocument &doc : cloud::WireCodec::decodeDocuments(query.value(QStringLiteral("docs")))) {
                EXPECT_TRUE(doc.path.toString().startsWith(settingsOf(m.firm) + QLatin1Char('/'))) << doc.path.toString().toStdString();
                seen.insert(doc.path.toString());
            }
            for (int earlier = 0; earlier <= round; ++earlier)
                EXPECT_TRUE(seen.count(settingsOf(m.firm) + QStringLiteral("/m%1-%2").arg(i).arg(earlier)));
            const QJsonObject own = m.client->reply(m.ownGets[size_t(round)]);
            ASSERT_EQ(WireTestClient::outcome(own), QStringLiteral("ok"));
            EXPECT_EQ(cloud::WireCodec::decodeOptionalDocument(own.value(QStringLiteral("doc")))->fields.at(QStringLiteral("n")), cloud::Value(round));
            EXPECT_EQ(WireTestClient::outcome(m.client->reply(m.foreignGets[size_t(round)])), QStringLiteral("permission-denied"));
            EXPECT_EQ(WireTestClient::outcome(m.client->reply(m.foreignQueries[size_t(round)])), QStringLiteral("permission-denied"));
        }
    }

    // The readers ask the accounts afresh: a switched-off account reads nothing more, while the
    // others go on.
    accounts()->setDisabled(members[0].uid, true);
    const QJsonObject seed = fields({{QStringLiteral("path"), QString(settingsOf(members[0].firm) + QStringLiteral("/seed"))}});
    EXPECT_EQ(WireTestClient::outcome(members[0].client->request(wire::kOpDocGet, seed)), QStringLiteral("unauthenticated"));
    EXPECT_EQ(WireTestClient::outcome(members[2].client->request(wire::kOpDocGet, seed)), QStringLiteral("ok"));
}

TEST_F(ServerTest, AReaderThatCannotOpenItsOwnHandleOnTheAccountsAsksTheServers)
{
    restart({{QStringLiteral("KORVALINE_SERVER_READER_THREADS"), QStringLiteral("1")}});
    auto member = connect();
    seatIn(signUp(*member, QStringLiteral("member@firm-one.test")), QStringLiteral("c1"));
    store_->commitNow({setDocument(QStringLiteral("companies/c1/modular_tank/root/scratch/t1"), {{"n", 1}})});
    const QJsonObject get = fields({{QStringLiteral("path"), QStringLiteral("companies/c1/modular_tank/root/scratch/t1")}});
    // Another program holds the file's write lock while the reader opens its handles for the
    // first read: opening the accounts gives up after its short wait, and the read still goes on.
    QJsonObject first;
    accounts()->transaction([&] { first = member->request(wire::kOpDocGet, get); });
    EXPECT_EQ(WireTestClient::outcome(first), QStringLiteral("ok"));
    EXPECT_EQ(WireTestClient::outcome(member->request(wire::kOpDocGet, get)), QStringLiteral("ok"));
}

TEST_F(ServerTest, SignInsWaitingForTheirPasswordsHoldUpNoOtherConnection)
{
    // One hashing thread, held below: every sign-in waits for its hash for as long as the test
    // says, whatever the machine's speed.
    restart({{QStringLiteral("KORVALINE_SERVER_HASH_THREADS"), QStringLiteral("1")}});
    auto reader = connect();
    seatIn(signUp(*reader, QStringLiteral("reader@firm-one.test")), QStringLiteral("c1"));
    store_->commitNow({setDocument(QStringLiteral("companies/c1/modular_tank/root/scratch/t1"), {{"n", 1}})});
    // Accounts as an administrator's tool makes them, so the sign-up throttle does not count them.
    constexpr int kCrowd = 50;
    const std::shared_ptr<cloud::AccountStore> accounts = this->accounts();
    const QByteArray hash = cloud::PasswordHasher::hash(QStringLiteral("secret-42"));
    std::vector<std::unique_ptr<WireTestClient>> crowd;
    for (int i = 0; i < kCrowd; ++i) {
        cloud::AccountStore::Account account;
        account.uid = QStringLiteral("crowd-%1").arg(i);
        account.email = QStringLiteral("crowd%1@firm-one.test").arg(i);
        account.passwordHash = hash;
        ASSERT_TRUE(accounts->insertAccount(account));
        crowd.push_back(connect());
        ASSERT_EQ(WireTestClient::outcome(crowd.back()->hello()), QStringLiteral("ok"));
    }

    QSemaphore holding;
    QSemaphore released;
    server_->hashers().start([&] {
        holding.release();
        released.acquire();
    });
    // Let go however the test ends: the server waits for its hashes when it stops.
    const std::shared_ptr<void> letGo(nullptr, [&](void *) { released.release(); });
    ASSERT_TRUE(testsupport::waitUntil([&] { return holding.available() == 1; }));

    // Each sign-in is followed by a hello on its connection: the hello's answer says the server
    // has taken the sign-in up, which by then waits for its hash.
    std::vector<int> signIns;
    std::vector<int> hellos;
    for (int i = 0; i < kCrowd; ++i) {
        signIns.push_back(crowd[size_t(i)]->send(wire::kOpAuthSignIn, fields({{QStringLiteral("email"), QStringLiteral("crowd%1@firm-one.test").arg(i)},
                                                                               {QStringLiteral("password"), QStringLiteral("secret-42")}})));
        hellos.push_back(crowd[size_t(i)]->send(wire::kOpHello, fields({{QStringLiteral("version"), wire::kProtocolVersion}})));
    }
    for (int i = 0; i < kCrowd; ++i)
        ASSERT_EQ(WireTestClient::outcome(crowd[size_t(i)]->reply(hellos[size_t(i)])), QStringLiteral("ok"));

    // With all fifty waiting, another connection reads, writes and reads again.
    cloud::QueryDefinition settings;
    settings.collection = cloud::ResourcePath::collection(QStringLiteral("companies/c1/modular_tank/root/scratch"));
    const QJsonObject page = reader->request(wire::kOpQueryRun, fields({{QStringLiteral("query"), cloud::WireCodec::encodeQuery(settings)}}));
    ASSERT_EQ(WireTestClient::outcome(page), QStringLiteral("ok"));
    EXPECT_EQ(page.value(QStringLiteral("docs")).toArray().size(), 1);
    ASSERT_EQ(WireTestClient::outcome(reader->request(wire::kOpCommit, fields({{QStringLiteral("commitId"), QStringLiteral("r1")},
                                                                                {QStringLiteral("mutations"), cloud::WireCodec::encodeMutations(
                                                                                                                  {setDocument(QStringLiteral("companies/c1/modular_tank/root/scratch/t2"), {{"n", 2}})})}}))),
              QStringLiteral("ok"));
    EXPECT_EQ(reader->request(wire::kOpQueryRun, fields({{QStringLiteral("query"), cloud::WireCodec::encodeQuery(settings)}}))
                  .value(QStringLiteral("docs")).toArray().size(), 2);
    // Still waiting, all of them.
    for (int i = 0; i < kCrowd; ++i)
        EXPECT_FALSE(crowd[size_t(i)]->answered(signIns[size_t(i)])) << i;

    // Once the hashes run, every sign-in is answered with its tokens.
    released.release();
    for (int i = 0; i < kCrowd; ++i) {
        const QJsonObject session = crowd[size_t(i)]->reply(signIns[size_t(i)]);
        ASSERT_EQ(WireTestClient::outcome(session), QStringLiteral("ok")) << i;
        EXPECT_FALSE(session.value(QStringLiteral("idToken")).toString().isEmpty());
    }
}

TEST_F(ServerTest, ListenersPerConnectionAreCappedAndTheConnectionGoesOn)
{
    restart({{QStringLiteral("KORVALINE_SERVER_MAX_LISTENERS"), QStringLiteral("3")}});
    auto client = connect();
    seatIn(signUp(*client, QStringLiteral("listener@firm-one.test")), QStringLiteral("c1"));
    const auto listen = [&](int id) {
        return WireTestClient::outcome(client->request(wire::kOpListenDoc, fields({{QStringLiteral("listen"), id},
                                                                                    {QStringLiteral("path"), QStringLiteral("companies/c1/modular_tank/root/scratch/t%1").arg(id)}})));
    };
    for (int id = 1; id <= 3; ++id)
        ASSERT_EQ(listen(id), QStringLiteral("ok"));
    EXPECT_EQ(listen(4), QStringLiteral("resource-exhausted"));
    EXPECT_EQ(listen(5), QStringLiteral("resource-exhausted"));
    EXPECT_EQ(WireTestClient::outcome(client->request(wire::kOpDocGet, fields({{QStringLiteral("path"), QStringLiteral("companies/c1/modular_tank/root/scratch/t1")}}))),
              QStringLiteral("ok"));
    ASSERT_EQ(WireTestClient::outcome(client->request(wire::kOpUnlisten, fields({{QStringLiteral("listen"), 2}}))), QStringLiteral("ok"));
    EXPECT_EQ(listen(4), QStringLiteral("ok"));
    // The listeners within the cap still hear their documents change.
    const size_t before = client->pushes().size();
    store_->commitNow({setDocument(QStringLiteral("companies/c1/modular_tank/root/scratch/t4"), {{"n", 4}})});
    EXPECT_TRUE(testsupport::waitUntil([&] { return client->pushes().size() > before; }));
}

TEST_F(ServerTest, AConnectionThatDoesNotWaitForItsAnswersIsClosedAlone)
{
    auto flood = connect();
    auto bystander = connect();
    ASSERT_EQ(WireTestClient::outcome(flood->hello()), QStringLiteral("ok"));
    ASSERT_EQ(WireTestClient::outcome(bystander->hello()), QStringLiteral("ok"));
    // Sent in one burst: the server takes one of them per turn, far fewer than arrive.
    for (int i = 0; i < 5000; ++i)
        flood->send(wire::kOpHello, fields({{QStringLiteral("version"), wire::kProtocolVersion}}));
    ASSERT_TRUE(testsupport::waitUntil([&] { return flood->socket().state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_EQ(flood->socket().closeCode(), QWebSocketProtocol::CloseCodePolicyViolated);
    EXPECT_EQ(WireTestClient::outcome(bystander->hello()), QStringLiteral("ok"));
}

// What the storage or the server's files say of a failure stays in the server's log: a client
// hears the code alone. The server's own verdicts, document paths included, go out as they are.
TEST_P(ServerOnEitherStorage, AFailureNamingTheServersFilesOrDatabaseIsToldByItsCodeAlone)
{
    const QString told[] = {
        QStringLiteral("The database %1 cannot be reached: timeout").arg(settings_.storageForLog()),
        QStringLiteral("The database file %1 is empty.").arg(dir_.filePath(QStringLiteral("server.sqlite3"))),
        QStringLiteral("The secrets key \"%1\" cannot be read").arg(settings_.secretsKeyFile),
        QStringLiteral("FATAL:  password authentication failed for user \"korv\""),
        QStringLiteral("connection to server on socket \"/var/run/postgresql/.s.PGSQL.5432\" failed"),
        QStringLiteral("could not open (/srv/data/korvaline.sqlite3)"),
    };
    for (const QString &text : told)
        EXPECT_TRUE(server_->namesItsInsides(text)) << text.toStdString();
    const QString kept[] = {
        QStringLiteral("Missing or insufficient permissions."),
        QStringLiteral("The document companies/c1/modular_tank/root/offers/o1 is larger than 1048576 bytes."),
        QStringLiteral("A connection may hold 1000 listeners; close one before opening another."),
        QStringLiteral("The connection to the server wss://server-name:7443 was lost."),
    };
    for (const QString &text : kept)
        EXPECT_FALSE(server_->namesItsInsides(text)) << text.toStdString();
}

TEST_F(ServerTest, ConnectionsPerAddressAreCapped)
{
    restart({{QStringLiteral("KORVALINE_SERVER_MAX_CONNECTIONS_PER_ADDRESS"), QStringLiteral("2")}});
    auto first = connect();
    auto second = connect();
    ASSERT_EQ(WireTestClient::outcome(first->hello()), QStringLiteral("ok"));
    ASSERT_EQ(WireTestClient::outcome(second->hello()), QStringLiteral("ok"));
    // Counted from its first byte: the third is closed before its handshake, never upgraded.
    WireTestClient third(server_->port(), fingerprint_);
    ASSERT_TRUE(testsupport::waitUntil([&] { return third.socket().state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_FALSE(third.connected());
    EXPECT_EQ(server_->connectionCount(), 2);
    EXPECT_EQ(WireTestClient::outcome(first->hello()), QStringLiteral("ok"));

    // A place that comes free is taken again.
    first.reset();
    ASSERT_TRUE(testsupport::waitUntil([&] { return server_->connectionCount() == 1; }));
    auto fourth = connect();
    EXPECT_EQ(WireTestClient::outcome(fourth->hello()), QStringLiteral("ok"));
}

TEST_F(ServerTest, ASignedOutConnectionMaySendOnlySmallFrames)
{
    restart({{QStringLiteral("KORVALINE_SERVER_SIGNED_OUT_MAX_BYTES"), QStringLiteral("4096")}});
    auto stranger = connect();
    auto member = connect();
    seatIn(signUp(*member, QStringLiteral("member@firm-one.test")), QStringLiteral("c1"));
    ASSERT_EQ(WireTestClient::outcome(stranger->hello()), QStringLiteral("ok"));

    const QString padding(8192, QLatin1Char('x'));
    stranger->send(wire::kOpAuthSignIn, fields({{QStringLiteral("email"), padding}, {QStringLiteral("password"), QStringLiteral("p")}}));
    ASSERT_TRUE(testsupport::waitUntil([&] { return stranger->socket().state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_EQ(stranger->socket().closeCode(), QWebSocketProtocol::CloseCodeTooMuchData);

    // Once signed in the same frame is an ordinary request (refused for its overlong id).
    const QJsonObject answer = member->request(wire::kOpDocGet, fields({{QStringLiteral("path"), QString(QStringLiteral("companies/c1/modular_tank/root/scratch/") + padding)}}));
    EXPECT_EQ(WireTestClient::outcome(answer), QStringLiteral("invalid-argument"));
    EXPECT_EQ(member->socket().state(), QAbstractSocket::ConnectedState);
}

TEST_F(ServerTest, AConnectionThatDoesNotSignInIsClosed)
{
    restart({{QStringLiteral("KORVALINE_SERVER_SIGN_IN_TIMEOUT_MS"), QStringLiteral("50")}});
    // Not connect(): on a loaded machine the limit may run out before this side has seen its
    // handshake settle. The server starts counting only once the connection stands, so the close
    // always follows the handshake and carries its reason.
    auto stranger = std::make_unique<WireTestClient>(server_->port(), fingerprint_);
    ASSERT_TRUE(testsupport::waitUntil([&] { return stranger->socket().state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_EQ(stranger->socket().closeCode(), QWebSocketProtocol::CloseCodePolicyViolated);
}

TEST_P(ServerOnEitherStorage, TheSignInThrottleCountsThePeerWhateverTheClientSays)
{
    // Failed sign-ins across many addresses from one source, spread over connections to stay
    // under the cap per connection, each claiming to come from elsewhere.
    int failed = 0;
    int connectionNumber = 0;
    while (failed < cloud::AccountClient::kMaxFailedSignInsPerSource) {
        auto client = connect();
        ASSERT_EQ(WireTestClient::outcome(client->hello()), QStringLiteral("ok"));
        ++connectionNumber;
        for (int i = 0; i < 10 && failed < cloud::AccountClient::kMaxFailedSignInsPerSource; ++i, ++failed) {
            const QJsonObject reply = client->request(wire::kOpAuthSignIn, fields({{QStringLiteral("email"), QStringLiteral("nobody%1@firm.test").arg(failed)},
                                                                                    {QStringLiteral("password"), QStringLiteral("guess")},
                                                                                    {QStringLiteral("source"), QStringLiteral("10.9.%1.1").arg(connectionNumber)},
                                                                                    {QStringLiteral("peer"), QStringLiteral("10.9.%1.1").arg(connectionNumber)}}));
            ASSERT_NE(WireTestClient::outcome(reply), QStringLiteral("ok"));
            ASSERT_NE(WireTestClient::outcome(reply), QStringLiteral("too-many-requests")) << failed;
        }
    }
    auto fresh = connect();
    ASSERT_EQ(WireTestClient::outcome(fresh->hello()), QStringLiteral("ok"));
    EXPECT_EQ(WireTestClient::outcome(fresh->request(wire::kOpAuthSignIn, fields({{QStringLiteral("email"), QStringLiteral("another@firm.test")},
                                                                                   {QStringLiteral("password"), QStringLiteral("guess")},
                                                                                   {QStringLiteral("source"), QStringLiteral("192.0.2.77")}}))),
              QStringLiteral("too-many-requests"));
}

INSTANTIATE_TEST_SUITE_P(Storage, ServerOnEitherStorage, ::testing::Values("sqlite", "postgresql"),
                         [](const ::testing::TestParamInfo<const char *> &info) { return std::string(info.param); });

TEST(ServerPartsTest, ASourceIsTheAddressOrItsIpv6Network)
{
    const std::vector<std::pair<const char *, const char *>> cases = {
        {"192.0.2.7", "192.0.2.7"},
        {"::ffff:192.0.2.7", "192.0.2.7"},
        {"2001:db8:1:2:aaaa:bbbb:cccc:dddd", "2001:db8:1:2::/64"},
        {"2001:db8:1:2::1", "2001:db8:1:2::/64"},
        {"2001:db8:1:3::1", "2001:db8:1:3::/64"},
        {"::1", "::1"},
    };
    for (const auto &[address, source] : cases)
        EXPECT_EQ(cloud::RequestSource::of(QHostAddress(QString::fromLatin1(address))), QString::fromLatin1(source)) << address;
}

TEST_F(ServerTest, ClosesHalfOpenAndIdleConnections)
{
    // A peer that finished the handshake and then went silent: it never answers a ping.
    server_->setTimeouts({50, 100, 60 * 60 * 1000, 10 * 1000});
    QSslSocket silent;
    silent.setPeerVerifyMode(QSslSocket::VerifyNone);
    silent.connectToHostEncrypted(QStringLiteral("127.0.0.1"), server_->port());
    ASSERT_TRUE(testsupport::waitUntil([&] { return silent.isEncrypted(); }));
    silent.write("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                 "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
    QByteArray answer;
    ASSERT_TRUE(testsupport::waitUntil([&] {
        answer += silent.readAll();
        return answer.contains("\r\n\r\n");
    }));
    ASSERT_TRUE(answer.startsWith("HTTP/1.1 101"));
    EXPECT_TRUE(testsupport::waitUntil([&] { return silent.state() == QAbstractSocket::UnconnectedState; }));

    // A peer that opened the connection and never began the TLS handshake.
    server_->setTimeouts({60 * 60 * 1000, 60 * 60 * 1000, 60 * 60 * 1000, 100});
    {
        QTcpSocket mute;
        mute.connectToHost(QStringLiteral("127.0.0.1"), server_->port());
        ASSERT_TRUE(testsupport::waitUntil([&] { return mute.state() == QAbstractSocket::ConnectedState; }));
        EXPECT_TRUE(testsupport::waitUntil([&] { return mute.state() == QAbstractSocket::UnconnectedState; }));
    }

    // No request and no listener for the idle time: closed, and said so.
    server_->setTimeouts({60 * 60 * 1000, 60 * 60 * 1000, 100, 10 * 1000});
    auto idle = connect();
    ASSERT_TRUE(testsupport::waitUntil([&] { return idle->socket().state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_EQ(idle->socket().closeCode(), QWebSocketProtocol::CloseCodeNormal);
}

// A WebSocket peer written byte by byte, so it can stop answering pings while its socket stays
// open: the server's own client would always answer them.
class RawPeer {
public:
    explicit RawPeer(quint16 port)
    {
        socket_.setPeerVerifyMode(QSslSocket::VerifyNone);
        socket_.connectToHostEncrypted(QStringLiteral("127.0.0.1"), port);
        if (!testsupport::waitUntil([&] { return socket_.isEncrypted(); }))
            return;
        socket_.write("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                      "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
        testsupport::waitUntil([&] {
            in_ += socket_.readAll();
            return in_.contains("\r\n\r\n") || socket_.state() != QAbstractSocket::ConnectedState;
        });
        upgraded_ = in_.startsWith("HTTP/1.1 101");
        in_.remove(0, int(in_.indexOf("\r\n\r\n")) + 4);
    }

    bool upgraded() const { return upgraded_; }
    bool closed() const { return socket_.state() == QAbstractSocket::UnconnectedState; }
    void stopAnsweringPings() { answerPings_ = false; }

    QJsonObject request(int id, const char *op, QJsonObject fields = {})
    {
        fields.insert(QStringLiteral("id"), id);
        fields.insert(QStringLiteral("op"), QString::fromLatin1(op));
        sendFrame(0x1, QJsonDocument(fields).toJson(QJsonDocument::Compact));
        QJsonObject reply;
        testsupport::waitUntil([&] {
            pump();
            const auto found = std::find_if(texts_.begin(), texts_.end(), [&](const QJsonObject &t) { return t.value(QStringLiteral("id")).toInt() == id; });
            if (found != texts_.end())
                reply = *found;
            return found != texts_.end() || closed();
        });
        return reply;
    }

    // Reads what came: answers pings (while it still does) and keeps text frames.
    void pump()
    {
        in_ += socket_.readAll();
        for (;;) {
            if (in_.size() < 2)
                return;
            const int opcode = quint8(in_[0]) & 0x0F;
            qint64 length = quint8(in_[1]) & 0x7F;
            int header = 2;
            if (length == 126) {
                if (in_.size() < 4)
                    return;
                length = (qint64(quint8(in_[2])) << 8) | quint8(in_[3]);
                header = 4;
            } else if (length == 127) {
                if (in_.size() < 10)
                    return;
                length = 0;
                for (int i = 2; i < 10; ++i)
                    length = (length << 8) | quint8(in_[i]);
                header = 10;
            }
            if (in_.size() < header + length)
                return;
            const QByteArray payload = in_.mid(header, int(length));
            in_.remove(0, header + int(length));
            if (opcode == 0x9 && answerPings_)
                sendFrame(0xA, payload);
            else if (opcode == 0x1)
                texts_.push_back(QJsonDocument::fromJson(payload).object());
        }
    }

private:
    // A client's frames are masked; the key may as well be fixed here.
    void sendFrame(int opcode, const QByteArray &payload)
    {
        QByteArray frame;
        frame.append(char(0x80 | opcode));
        if (payload.size() < 126) {
            frame.append(char(0x80 | payload.size()));
        } else {
            frame.append(char(0x80 | 126));
            frame.append(char((payload.size() >> 8) & 0xFF));
            frame.append(char(payload.size() & 0xFF));
        }
        const char mask[4] = {0x11, 0x22, 0x33, 0x44};
        frame.append(mask, 4);
        for (int i = 0; i < payload.size(); ++i)
            frame.append(char(payload[i] ^ mask[i % 4]));
        socket_.write(frame);
    }

    QSslSocket socket_;
    QByteArray in_;
    bool upgraded_ = false;
    bool answerPings_ = true;
    std::vector<QJsonObject> texts_;
};

TEST_F(ServerTest, AListeningPeerThatStopsAnsweringPingsIsClosed)
{
    auto member = connect();
    ASSERT_EQ(WireTestClient::outcome(member->hello()), QStringLiteral("ok"));
    const QJsonObject session = member->request(wire::kOpAuthSignUp, fields({{QStringLiteral("email"), QStringLiteral("member@firm-one.test")},
                                                                            {QStringLiteral("password"), QStringLiteral("secret-42")}}));
    ASSERT_EQ(WireTestClient::outcome(session), QStringLiteral("ok"));
    seatIn(session.value(QStringLiteral("user")).toObject().value(QStringLiteral("uid")).toString(), QStringLiteral("c1"));

    // Pings often, and a pong deadline no stalled test loop could miss while the peer answers.
    server_->setTimeouts({100, 3000, 60 * 60 * 1000, 10 * 1000});
    RawPeer peer(server_->port());
    ASSERT_TRUE(peer.upgraded());
    ASSERT_EQ(WireTestClient::outcome(peer.request(1, wire::kOpHello, fields({{QStringLiteral("version"), wire::kProtocolVersion}}))), QStringLiteral("ok"));
    ASSERT_EQ(WireTestClient::outcome(peer.request(2, wire::kOpToken, fields({{QStringLiteral("idToken"), session.value(QStringLiteral("idToken"))}}))),
              QStringLiteral("ok"));
    ASSERT_EQ(WireTestClient::outcome(peer.request(3, wire::kOpListenDoc, fields({{QStringLiteral("listen"), 1},
                                                                                  {QStringLiteral("path"), QStringLiteral("companies/c1/modular_tank/root/scratch/t1")}}))),
              QStringLiteral("ok"));
    // Its socket stays open and its listener stays, but it answers nothing any more.
    peer.stopAnsweringPings();
    EXPECT_TRUE(testsupport::waitUntil([&] {
        peer.pump();
        return peer.closed();
    }));
}

TEST_F(ServerTest, AStoppingServerTellsItsClientsItIsGoingAway)
{
    auto client = connect();
    ASSERT_EQ(WireTestClient::outcome(client->hello()), QStringLiteral("ok"));
    server_.reset();
    ASSERT_TRUE(testsupport::waitUntil([&] { return client->socket().state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_EQ(client->socket().closeCode(), QWebSocketProtocol::CloseCodeGoingAway);
}

// The connections spread over the network threads in turn: with several, neighbouring clients sit
// on different threads; with one, every socket is on the server's own thread as it always was.
class ServerOnNetworkThreads : public ServerFixture, public ::testing::WithParamInterface<const char *> {
protected:
    void SetUp() override
    {
        ServerFixture::SetUp();
        restart({{QStringLiteral("KORVALINE_SERVER_NETWORK_THREADS"), QString::fromLatin1(GetParam())}});
    }

    // Clients of one account, in the firm c1: the first signs up, the others present its ID token.
    std::vector<std::unique_ptr<WireTestClient>> colleagues(int count, const QString &email, QString *uid = nullptr)
    {
        std::vector<std::unique_ptr<WireTestClient>> clients;
        clients.push_back(connect());
        EXPECT_EQ(WireTestClient::outcome(clients[0]->hello()), QStringLiteral("ok"));
        const QJsonObject signedUp = clients[0]->request(wire::kOpAuthSignUp, fields({{QStringLiteral("email"), email},
                                                                                       {QStringLiteral("password"), QStringLiteral("secret-42")}}));
        EXPECT_EQ(WireTestClient::outcome(signedUp), QStringLiteral("ok"));
        const QString account = signedUp.value(QStringLiteral("user")).toObject().value(QStringLiteral("uid")).toString();
        seatIn(account, QStringLiteral("c1"));
        if (uid)
            *uid = account;
        for (int i = 1; i < count; ++i) {
            clients.push_back(connect());
            EXPECT_EQ(WireTestClient::outcome(clients.back()->hello()), QStringLiteral("ok"));
            EXPECT_EQ(WireTestClient::outcome(clients.back()->request(wire::kOpToken, fields({{QStringLiteral("idToken"), signedUp.value(QStringLiteral("idToken"))}}))),
                      QStringLiteral("ok"));
        }
        return clients;
    }

    static cloud::QueryDefinition settingsQuery()
    {
        cloud::QueryDefinition query;
        query.collection = cloud::ResourcePath::collection(QStringLiteral("companies/c1/modular_tank/root/scratch"));
        return query;
    }

    static QString settingsPath(int k) { return QStringLiteral("companies/c1/modular_tank/root/scratch/s%1").arg(k); }

    // Whether the first `count` pushes of `client` hold `path` at version `n`, in a snapshot or a
    // change.
    static bool pushesHold(WireTestClient &client, size_t count, const QString &path, int n)
    {
        for (size_t i = 0; i < count && i < client.pushes().size(); ++i) {
            const QJsonObject &push = client.pushes()[i];
            std::vector<cloud::StoredDocument> docs;
            if (push.contains(QStringLiteral("snapshot")))
                docs = cloud::WireCodec::decodeDocuments(push.value(QStringLiteral("snapshot")));
            if (push.contains(QStringLiteral("changes"))) {
                for (const cloud::ListenerHub::Change &change : cloud::WireCodec::decodeChanges(push.value(QStringLiteral("changes"))))
                    docs.push_back(change.document);
            }
            for (const cloud::StoredDocument &doc : docs) {
                if (doc.path.toString() == path && doc.fields.count(QStringLiteral("n")) && doc.fields.at(QStringLiteral("n")) == cloud::Value(qint64(n)))
                    return true;
            }
        }
        return false;
    }
};

// Every client listens; each in turn commits. Its own listener holds the commit before the answer
// comes on the same socket, a query it sent right behind the commit sees it, and every other
// client, whatever thread holds it, was told before the commit was answered: the answer to a
// request it sends once the commit was answered comes behind the push.
TEST_P(ServerOnNetworkThreads, EveryThreadsListenersAreToldOfACommitBeforeItIsAnswered)
{
    constexpr int kClients = 7;
    std::vector<std::unique_ptr<WireTestClient>> clients = colleagues(kClients, QStringLiteral("spread@firm-one.test"));
    for (auto &client : clients) {
        ASSERT_EQ(WireTestClient::outcome(client->request(wire::kOpListenQuery, fields({{QStringLiteral("listen"), 1},
                                                                                        {QStringLiteral("query"), cloud::WireCodec::encodeQuery(settingsQuery())}}))),
                  QStringLiteral("ok"));
        ASSERT_TRUE(testsupport::waitUntil([&] { return !client->pushes().empty(); }));
    }
    for (int round = 0; round < 2; ++round) {
        for (int k = 0; k < kClients; ++k) {
            WireTestClient &writer = *clients[size_t(k)];
            const int n = round * kClients + k + 1;
            const QString path = settingsPath(k);
            const int commit = writer.send(wire::kOpCommit, fields({{QStringLiteral("commitId"), QStringLiteral("c%1").arg(n)},
                                                                    {QStringLiteral("mutations"), cloud::WireCodec::encodeMutations({setDocument(path, {{"n", n}})})}}));
            const int query = writer.send(wire::kOpDocGet, fields({{QStringLiteral("path"), path}}));
            ASSERT_EQ(WireTestClient::outcome(writer.reply(commit)), QStringLiteral("ok")) << n;
            EXPECT_TRUE(pushesHold(writer, writer.pushesBefore(commit), path, n)) << "own listener, commit " << n;
            const QJsonObject read = writer.reply(query);
            ASSERT_EQ(WireTestClient::outcome(read), QStringLiteral("ok")) << n;
            EXPECT_EQ(cloud::WireCodec::decodeOptionalDocument(read.value(QStringLiteral("doc")))->fields.at(QStringLiteral("n")), cloud::Value(qint64(n)));
            for (int j = 0; j < kClients; ++j) {
                if (j == k)
                    continue;
                WireTestClient &other = *clients[size_t(j)];
                const int hello = other.send(wire::kOpHello, fields({{QStringLiteral("version"), wire::kProtocolVersion}}));
                ASSERT_EQ(WireTestClient::outcome(other.reply(hello)), QStringLiteral("ok"));
                EXPECT_TRUE(pushesHold(other, other.pushesBefore(hello), path, n)) << "client " << j << ", commit " << n;
            }
        }
    }
}

// A switched-off account's sign-ins end on every thread that holds one of its connections; the
// others' go on.
TEST_P(ServerOnNetworkThreads, AnAccountSwitchedOffIsSignedOutOnEveryThread)
{
    // Pings often: each connection looks at its sign-in at every ping.
    server_->setTimeouts({20, 60 * 60 * 1000, 60 * 60 * 1000, 10 * 1000});
    QString uid;
    std::vector<std::unique_ptr<WireTestClient>> clients = colleagues(5, QStringLiteral("leaving@firm-one.test"), &uid);
    auto bystander = connect();
    seatIn(signUp(*bystander, QStringLiteral("staying@firm-one.test")), QStringLiteral("c1"));
    const QJsonObject get = fields({{QStringLiteral("path"), QString(QStringLiteral("global_users/") + uid)}});
    for (auto &client : clients)
        ASSERT_EQ(WireTestClient::outcome(client->request(wire::kOpDocGet, get)), QStringLiteral("ok"));

    accounts()->setDisabled(uid, true);
    const auto toldEnded = [](WireTestClient &client) {
        return std::any_of(client.pushes().begin(), client.pushes().end(), [](const QJsonObject &push) {
            return push.value(QStringLiteral("event")).toString() == QLatin1String(wire::kEventSessionEnded);
        });
    };
    for (auto &client : clients) {
        ASSERT_TRUE(testsupport::waitUntil([&] { return toldEnded(*client); }));
        EXPECT_EQ(WireTestClient::outcome(client->request(wire::kOpDocGet, get)), QStringLiteral("unauthenticated"));
    }
    EXPECT_EQ(WireTestClient::outcome(bystander->request(wire::kOpDocGet, fields({{QStringLiteral("path"), QStringLiteral("companies/c1")}}))),
              QStringLiteral("ok"));
    EXPECT_FALSE(toldEnded(*bystander));
}

// Stopping with clients on every thread, commits in flight: the server ends, each client hears it
// is going away, and every commit answered before that is in the file.
TEST_P(ServerOnNetworkThreads, AStoppingServerEndsEveryThreadsConnectionsAndKeepsWhatItAnswered)
{
    constexpr int kClients = 6;
    std::vector<std::unique_ptr<WireTestClient>> clients = colleagues(kClients, QStringLiteral("late@firm-one.test"));
    std::vector<int> commits;
    for (int k = 0; k < kClients; ++k) {
        ASSERT_EQ(WireTestClient::outcome(clients[size_t(k)]->request(wire::kOpListenQuery, fields({{QStringLiteral("listen"), 1},
                                                                                                    {QStringLiteral("query"), cloud::WireCodec::encodeQuery(settingsQuery())}}))),
                  QStringLiteral("ok"));
        commits.push_back(clients[size_t(k)]->send(wire::kOpCommit, fields({{QStringLiteral("commitId"), QStringLiteral("late%1").arg(k)},
                                                                             {QStringLiteral("mutations"), cloud::WireCodec::encodeMutations({setDocument(settingsPath(k), {{"n", k}})})}})));
    }
    server_.reset();
    for (auto &client : clients) {
        ASSERT_TRUE(testsupport::waitUntil([&] { return client->socket().state() == QAbstractSocket::UnconnectedState; }));
        EXPECT_EQ(client->socket().closeCode(), QWebSocketProtocol::CloseCodeGoingAway);
    }
    store_.reset();
    const auto reopened = std::make_shared<cloud::LocalDocumentBackend>(
        cloud::StorageFactory::documentEngine(settings_.deployment.backendEngine, settings_.storageLocation()), nullptr);
    for (int k = 0; k < kClients; ++k) {
        if (clients[size_t(k)]->answered(commits[size_t(k)])) {
            EXPECT_TRUE(reopened->getDocumentNow(cloud::ResourcePath::document(settingsPath(k)))) << k;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Threads, ServerOnNetworkThreads, ::testing::Values("1", "3"),
                         [](const ::testing::TestParamInfo<const char *> &info) { return std::string("networkThreads") + info.param; });

// What a handle's look-ups in the accounts keep answers as the accounts do after every change,
// whichever handle made it (another, as an administrator's tool, or the keeping handle itself),
// while documents committed to the same file in between keep it; and a token that ran out is
// refused by the clock alone, with nothing written.
TEST(ServerPartsTest, KnownCallersAnswerAsTheAccountsDoAfterEveryChange)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("server.sqlite3"));
    cloud::SqliteDocumentEngine documents(file);
    const std::shared_ptr<cloud::AccountStore> reader = cloud::AuthStore::open(file);
    const std::shared_ptr<cloud::AccountStore> tool = cloud::AuthStore::open(file);
    cloud::AccountStore::Account account;
    account.uid = QStringLiteral("u1");
    account.email = QStringLiteral("ada@firm.test");
    account.createdAtMs = 1000;
    ASSERT_TRUE(tool->insertAccount(account));
    constexpr qint64 kExpires = 5'000'000;
    const QByteArray refresh = cloud::SecretToken::digest(QStringLiteral("refresh-1"));
    tool->insertSession({refresh, QStringLiteral("u1"), 1000, cloud::SecretToken::digest(QStringLiteral("token-1")), kExpires, 1000, 1000});

    KnownCallers known;
    qint64 now = 2'000'000;
    // "none", or the caller's uid, e-mail verification and password time.
    const auto caller = [&](const char *token) {
        std::optional<cloud::CallerIdentity> found;
        documents.read([&](cloud::DocumentEngine::Reader &) { found = known.callerOf(*reader, QString::fromLatin1(token), now); });
        return found ? QStringLiteral("%1 verified=%2 password=%3").arg(found->uid).arg(found->emailVerified).arg(found->passwordChangedAtMs)
                     : QStringLiteral("none");
    };
    EXPECT_EQ(caller("token-1"), QStringLiteral("u1 verified=0 password=0"));
    EXPECT_EQ(caller("token-1"), QStringLiteral("u1 verified=0 password=0"));
    EXPECT_EQ(caller("token-2"), QStringLiteral("none"));
    EXPECT_EQ(caller(""), QStringLiteral("none"));

    const struct {
        const char *what;
        std::function<void()> change;
        const char *token1;
        const char *token2;
        // Whether the accounts' count of changes moves: what was kept is read again.
        bool counted;
    } steps[] = {
        {"a document committed to the same file", [&] { documents.commit({setDocument(QStringLiteral("notes/n1"), {{"n", 1}})}, QStringLiteral("u1"), {}); },
         "u1 verified=0 password=0", "none", false},
        {"password changed by the tool", [&] { tool->setPasswordHash(QStringLiteral("u1"), QByteArray("hash"), 3000); }, "u1 verified=0 password=3000", "none", true},
        {"e-mail verified by the tool", [&] { tool->setEmailVerified(QStringLiteral("u1"), true); }, "u1 verified=1 password=3000", "none", true},
        {"switched off through the reader's own handle", [&] { reader->setDisabled(QStringLiteral("u1"), true); }, "none", "none", true},
        {"switched on again by the tool", [&] { tool->setDisabled(QStringLiteral("u1"), false); }, "u1 verified=1 password=3000", "none", true},
        {"the clock one moment before the token runs out", [&] { now = kExpires - 1; }, "u1 verified=1 password=3000", "none", false},
        {"the clock at the token's end, nothing written", [&] { now = kExpires; }, "none", "none", false},
        {"refreshed by the tool", [&] { tool->setSessionIdToken(refresh, cloud::SecretToken::digest(QStringLiteral("token-2")), kExpires * 2); },
         "none", "u1 verified=1 password=3000", true},
        {"signed out everywhere by the tool", [&] { tool->deleteSessionsOf(QStringLiteral("u1"), QByteArray()); }, "none", "none", true},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.what);
        const std::optional<qint64> before = reader->changeCount();
        step.change();
        ASSERT_TRUE(before && reader->changeCount());
        EXPECT_EQ(*reader->changeCount() != *before, step.counted);
        // Asked twice: what the first answer kept is what the second gives.
        for (int again = 0; again < 2; ++again) {
            EXPECT_EQ(caller("token-1"), QString::fromLatin1(step.token1));
            EXPECT_EQ(caller("token-2"), QString::fromLatin1(step.token2));
            // The session check after a request: the sign-in as a fresh look-up finds it, a token
            // that merely ran out still signed in.
            for (const char *token : {"token-1", "token-2"}) {
                const QByteArray digest = cloud::SecretToken::digest(QString::fromLatin1(token));
                std::optional<ConnectionIdentity::SignedIn> kept;
                documents.read([&](cloud::DocumentEngine::Reader &) { kept = known.signedIn(*reader, digest); });
                const std::optional<ConnectionIdentity::SignedIn> fresh = ConnectionIdentity::signedIn(*tool, digest);
                EXPECT_EQ(kept ? kept->caller.uid : QStringLiteral("none"), fresh ? fresh->caller.uid : QStringLiteral("none")) << token;
            }
        }
    }
}

TEST(ServerPartsTest, SettingsComeFromTheEnvironmentWithTheCertificateBesideTheDatabase)
{
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("KORVALINE_SERVER_DATABASE"), QStringLiteral("/srv/korvaline/firm.sqlite3"));
    const ServerSettings defaults = ServerSettings::fromEnvironment(environment);
    EXPECT_EQ(defaults.deployment.databasePath, QStringLiteral("/srv/korvaline/firm.sqlite3"));
    EXPECT_FALSE(defaults.deployment.createDatabaseFolder);
    EXPECT_EQ(defaults.certificatePath, QStringLiteral("/srv/korvaline/server-cert.pem"));
    EXPECT_EQ(defaults.keyPath, QStringLiteral("/srv/korvaline/server-key.pem"));
    EXPECT_EQ(defaults.port, ServerSettings::kDefaultPort);

    environment.insert(QStringLiteral("KORVALINE_SERVER_CERT"), QStringLiteral("/etc/k/cert.pem"));
    environment.insert(QStringLiteral("KORVALINE_SERVER_PORT"), QStringLiteral("9443"));
    const ServerSettings chosen = ServerSettings::fromEnvironment(environment);
    EXPECT_EQ(chosen.certificatePath, QStringLiteral("/etc/k/cert.pem"));
    EXPECT_EQ(chosen.port, 9443);
    for (const char *bad : {"https", "65536", "-1"}) {
        environment.insert(QStringLiteral("KORVALINE_SERVER_PORT"), QString::fromLatin1(bad));
        EXPECT_THROW(ServerSettings::fromEnvironment(environment), std::invalid_argument) << bad;
    }
    environment.insert(QStringLiteral("KORVALINE_SERVER_PORT"), QStringLiteral("9443"));
    EXPECT_GE(defaults.networkThreads, 2);
    environment.insert(QStringLiteral("KORVALINE_SERVER_NETWORK_THREADS"), QStringLiteral("1"));
    EXPECT_EQ(ServerSettings::fromEnvironment(environment).networkThreads, 1);
    for (const char *bad : {"0", "many"}) {
        environment.insert(QStringLiteral("KORVALINE_SERVER_NETWORK_THREADS"), QString::fromLatin1(bad));
        EXPECT_THROW(ServerSettings::fromEnvironment(environment), std::invalid_argument) << bad;
    }
}

TEST(ServerPartsTest, LogLinesKeepOneEventPerLine)
{
    const QString line = ServerLog::format("refused", {{"conn", QStringLiteral("3")}, {"op", QStringLiteral("a b\nevent=forged")}});
    EXPECT_FALSE(line.contains(QLatin1Char('\n')));
    EXPECT_TRUE(line.endsWith(QStringLiteral("event=refused conn=3 op=\"a b event=forged\""))) << line.toStdString();
}

TEST(ServerPartsTest, TrialCertificateIsNewAndItsFingerprintIsTheDerHash)
{
    QTemporaryDir dir;
    const QString certificate = dir.filePath(QStringLiteral("c.pem"));
    const QString key = dir.filePath(QStringLiteral("k.pem"));
    const QString fingerprint = CertificateMaker::makeSelfSigned(certificate, key, QStringLiteral("tanks.example"));
    QFile file(certificate);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QSslCertificate parsed = QSslCertificate::fromData(file.readAll()).value(0);
    EXPECT_EQ(fingerprint, QString::fromLatin1(parsed.digest(QCryptographicHash::Sha256).toHex(':').toUpper()));
    EXPECT_EQ(parsed.subjectInfo(QSslCertificate::CommonName).value(0), QStringLiteral("tanks.example"));
    EXPECT_EQ(QFile::permissions(key) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    // Never over a certificate the computers may have pinned.
    EXPECT_THROW(CertificateMaker::makeSelfSigned(certificate, key, QStringLiteral("tanks.example")), CertificateMaker::Error);
}

} // namespace
