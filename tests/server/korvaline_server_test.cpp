#include "cloud/auth/auth_store.h"
#include "cloud/auth/secret_token.h"
#include "cloud/firestore/firestore_client.h"
#include "cloud/firestore/sqlite_document_engine.h"
#include "cloud/remote/wire_codec.h"
#include "cloud/remote/wire_protocol.h"
#include "server/certificate_maker.h"
#include "cloud/functions/function_registry.h"
#include "server/commit_ledger.h"
#include "server/korvaline_server.h"
#include "server/server_log.h"
#include "server/server_settings.h"
#include "tests/server/wire_test_client.h"
#include "tests/support/test_support.h"

#include <QJsonArray>
#include <QSslCertificate>
#include <QSslSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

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

// A server on a loopback port over a fresh database and a throwaway certificate, plus the
// store's own maintenance handle for setting the scene behind the clients' backs.
class ServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("KORVALINE_SERVER_DATABASE"), dir_.filePath(QStringLiteral("server.sqlite3")));
        environment.insert(QStringLiteral("KORVALINE_SERVER_PORT"), QStringLiteral("0"));
        environment.insert(QStringLiteral("KORVALINE_OUTBOX_DIR"), dir_.filePath(QStringLiteral("outbox")));
        settings_ = ServerSettings::fromEnvironment(environment);
        fingerprint_ = CertificateMaker::makeSelfSigned(settings_.certificatePath, settings_.keyPath, QStringLiteral("localhost"));
        server_ = std::make_unique<KorvalineServer>(settings_);
        server_->start();
        store_ = std::make_shared<cloud::FirestoreClient>(std::make_unique<cloud::SqliteDocumentEngine>(settings_.databasePath), nullptr);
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

    // As a manager: the organisation settings the tests write are the managers' to write.
    void seatIn(const QString &uid, const QString &company, bool active = true)
    {
        store_->commitNow({setDocument(QStringLiteral("global_users/") + uid, {{"companyId", company}, {"isActive", active}}),
                           setDocument(QStringLiteral("companies/%1/users/%2").arg(company, uid), {{"isManager", true}})});
    }

    QTemporaryDir dir_;
    ServerSettings settings_;
    QString fingerprint_;
    std::unique_ptr<KorvalineServer> server_;
    std::shared_ptr<cloud::FirestoreClient> store_;
};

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

TEST_F(ServerTest, JudgesEveryRequestAndEveryListenerChangeAsTheConnectionsAccount)
{
    auto alice = connect();
    auto mallory = connect();
    const QString aliceUid = signUp(*alice, QStringLiteral("alice@firm-one.test"));
    const QString malloryUid = signUp(*mallory, QStringLiteral("mallory@firm-two.test"));
    seatIn(aliceUid, QStringLiteral("c1"));
    seatIn(malloryUid, QStringLiteral("c2"));
    store_->commitNow({setDocument(QStringLiteral("companies/c1/modular_tank/root/organization_settings/t1"), {{"n", 1}})});

    const QJsonObject own = alice->request(wire::kOpDocGet, fields({{QStringLiteral("path"), QStringLiteral("companies/c1/modular_tank/root/organization_settings/t1")}}));
    ASSERT_EQ(WireTestClient::outcome(own), QStringLiteral("ok"));
    EXPECT_EQ(cloud::WireCodec::decodeOptionalDocument(own.value(QStringLiteral("doc")))->fields.at(QStringLiteral("n")), cloud::Value(1));

    const QJsonArray memberWrite = cloud::WireCodec::encodeMutations({setDocument(QStringLiteral("companies/c1/spare_product/root/organization_settings/o1"), {{"n", 1}})});
    EXPECT_EQ(WireTestClient::outcome(alice->request(wire::kOpCommit, fields({{QStringLiteral("commitId"), QStringLiteral("a1")},
                                                                               {QStringLiteral("mutations"), memberWrite}}))),
              QStringLiteral("ok"));

    // Another firm's account reads, lists, writes and listens to nothing of this firm.
    cloud::QueryDefinition things;
    things.collection = cloud::ResourcePath::collection(QStringLiteral("companies/c1/modular_tank/root/organization_settings"));
    const QJsonValue query = cloud::WireCodec::encodeQuery(things);
    EXPECT_EQ(WireTestClient::outcome(mallory->request(wire::kOpDocGet, fields({{QStringLiteral("path"), QStringLiteral("companies/c1/modular_tank/root/organization_settings/t1")}}))),
              QStringLiteral("permission-denied"));
    EXPECT_EQ(WireTestClient::outcome(mallory->request(wire::kOpQueryRun, fields({{QStringLiteral("query"), query}}))),
              QStringLiteral("permission-denied"));
    const QJsonArray write = cloud::WireCodec::encodeMutations({setDocument(QStringLiteral("companies/c1/modular_tank/root/organization_settings/t9"), {{"n", 9}})});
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
    store_->commitNow({setDocument(QStringLiteral("companies/c1/modular_tank/root/organization_settings/t2"), {{"n", 2}})});
    ASSERT_TRUE(testsupport::waitUntil([&] { return alice->pushes().size() == 2; }));
    const std::vector<cloud::ListenerHub::Change> changes = cloud::WireCodec::decodeChanges(alice->pushes()[1].value(QStringLiteral("changes")));
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].type, cloud::ListenerHub::ChangeType::Added);
    EXPECT_EQ(changes[0].document.path.toString(), QStringLiteral("companies/c1/modular_tank/root/organization_settings/t2"));

    // Access is asked again at each change: once the seat is switched off, the listener ends
    // instead of showing the next change.
    seatIn(aliceUid, QStringLiteral("c1"), false);
    store_->commitNow({setDocument(QStringLiteral("companies/c1/modular_tank/root/organization_settings/t3"), {{"n", 3}})});
    ASSERT_TRUE(testsupport::waitUntil([&] { return alice->pushes().size() >= 3; }));
    EXPECT_EQ(alice->pushes()[2].value(QStringLiteral("listen")).toInt(), 7);
    EXPECT_EQ(alice->pushes()[2].value(QStringLiteral("error")).toObject().value(QStringLiteral("code")).toString(),
              QStringLiteral("permission-denied"));
    EXPECT_FALSE(alice->pushes()[2].contains(QStringLiteral("changes")));
}

TEST_F(ServerTest, RunsTheBackEndsFunctionsAsTheCaller)
{
    // The same functions as the application registers in embedded mode.
    EXPECT_TRUE(server_->registry()->names().contains(QStringLiteral("deleteAccount")));
    auto client = connect();
    const QString uid = signUp(*client, QStringLiteral("caller@firm.test"));
    EXPECT_EQ(WireTestClient::outcome(client->request(wire::kOpCall, fields({{QStringLiteral("name"), QStringLiteral("noSuchFunction")},
                                                                              {QStringLiteral("data"), cloud::WireCodec::encodeFields({})}}))),
              QStringLiteral("not-found"));
    // Deleting one's own account runs as the caller and ends the caller's sign-in.
    const QJsonObject deleted = client->request(wire::kOpCall, fields({{QStringLiteral("name"), QStringLiteral("deleteAccount")},
                                                                      {QStringLiteral("data"), cloud::WireCodec::encodeFields({})}}));
    EXPECT_EQ(WireTestClient::outcome(deleted), QStringLiteral("ok")) << QJsonDocument(deleted).toJson().toStdString();
    EXPECT_EQ(WireTestClient::outcome(client->request(wire::kOpDocGet, fields({{QStringLiteral("path"), QString(QStringLiteral("global_users/") + uid)}}))),
              QStringLiteral("unauthenticated"));
}

TEST_F(ServerTest, ACommitSentAgainUnderTheSameIdLandsOnce)
{
    auto client = connect();
    const QString uid = signUp(*client, QStringLiteral("owner@firm.test"));
    seatIn(uid, QStringLiteral("c1"));
    const auto commit = [&](const char *id, int n) {
        return client->request(wire::kOpCommit, fields({{QStringLiteral("commitId"), QString::fromLatin1(id)},
                                                        {QStringLiteral("mutations"), cloud::WireCodec::encodeMutations(
                                                                                          {setDocument(QStringLiteral("companies/c1/modular_tank/root/organization_settings/t1"), {{"n", n}})})}}));
    };
    const auto status = [&](const char *id) {
        return client->request(wire::kOpCommitStatus, fields({{QStringLiteral("commitId"), QString::fromLatin1(id)}}))
            .value(QStringLiteral("committed")).toBool();
    };
    EXPECT_FALSE(status("first"));
    ASSERT_EQ(WireTestClient::outcome(commit("first", 1)), QStringLiteral("ok"));
    EXPECT_TRUE(status("first"));
    // The retry of a commit that landed (its answer was lost) is answered, not applied again.
    store_->commitNow({setDocument(QStringLiteral("companies/c1/modular_tank/root/organization_settings/t1"), {{"n", 5}})});
    EXPECT_TRUE(commit("first", 1).value(QStringLiteral("committed")).toBool());
    EXPECT_EQ(store_->getDocumentNow(cloud::ResourcePath::document(QStringLiteral("companies/c1/modular_tank/root/organization_settings/t1")))->fields.at(QStringLiteral("n")), cloud::Value(5));

    // Another account cannot learn about this account's commit ids.
    auto other = connect();
    signUp(*other, QStringLiteral("other@firm.test"));
    EXPECT_FALSE(other->request(wire::kOpCommitStatus, fields({{QStringLiteral("commitId"), QStringLiteral("first")}}))
                     .value(QStringLiteral("committed")).toBool());
}

TEST_F(ServerTest, ARevokedSignInIsRefusedAndToldItEndedAnExpiredTokenOnlyRefused)
{
    auto client = connect();
    ASSERT_EQ(WireTestClient::outcome(client->hello()), QStringLiteral("ok"));
    const QJsonObject session = client->request(wire::kOpAuthSignUp, fields({{QStringLiteral("email"), QStringLiteral("kicked@firm.test")},
                                                                              {QStringLiteral("password"), QStringLiteral("secret-42")}}));
    const QString uid = session.value(QStringLiteral("user")).toObject().value(QStringLiteral("uid")).toString();
    seatIn(uid, QStringLiteral("c1"));
    const QJsonObject get = fields({{QStringLiteral("path"), QString(QStringLiteral("global_users/") + uid)}});
    ASSERT_EQ(WireTestClient::outcome(client->request(wire::kOpDocGet, get)), QStringLiteral("ok"));
    const std::shared_ptr<cloud::AuthStore> accounts = cloud::AuthStore::open(settings_.databasePath);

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
    auto big = connect();
    auto bystander = connect();
    ASSERT_EQ(WireTestClient::outcome(bystander->hello()), QStringLiteral("ok"));
    big->sendRaw(QString(int(wire::kMaxRequestBytes) + 1, QLatin1Char('x')));
    ASSERT_TRUE(testsupport::waitUntil([&] { return big->socket().state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_EQ(big->socket().closeCode(), QWebSocketProtocol::CloseCodeTooMuchData);
    EXPECT_EQ(WireTestClient::outcome(bystander->hello()), QStringLiteral("ok"));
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

TEST_F(ServerTest, AStoppingServerTellsItsClientsItIsGoingAway)
{
    auto client = connect();
    ASSERT_EQ(WireTestClient::outcome(client->hello()), QStringLiteral("ok"));
    server_.reset();
    ASSERT_TRUE(testsupport::waitUntil([&] { return client->socket().state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_EQ(client->socket().closeCode(), QWebSocketProtocol::CloseCodeGoingAway);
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
}

TEST(ServerPartsTest, CommitLedgerKeepsOutcomesPerAccountForItsMemory)
{
    CommitLedger ledger(1000);
    ledger.record(QStringLiteral("u1"), QStringLiteral("c"), CommitLedger::Outcome::Committed, 0);
    EXPECT_EQ(ledger.outcome(QStringLiteral("u1"), QStringLiteral("c"), 999), CommitLedger::Outcome::Committed);
    EXPECT_EQ(ledger.outcome(QStringLiteral("u2"), QStringLiteral("c"), 999), CommitLedger::Outcome::Unknown);
    EXPECT_EQ(ledger.outcome(QStringLiteral("u1"), QStringLiteral("c"), 1000), CommitLedger::Outcome::Unknown);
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
