// What a firm's network does to korvaline-server and its clients: a server that dies and comes
// back, a line cut in the middle of a commit, stale or forged sign-ins, and a sender of
// oversized messages. Only the server mode has these faults; the embedded build skips them.
#include "tests/cloud/backend_testbed.h"
#include "tests/support/cutting_proxy.h"
#include "tests/support/raw_backend_socket.h"

#include "cloud/auth/account_mailer.h"
#include "cloud/auth/auth_operator.h"
#include "cloud/auth/auth_store.h"
#include "cloud/firestore/mutation.h"
#include "cloud/remote/wire_codec.h"

#include <QDateTime>
#include <QJsonArray>

#include <set>

using namespace cloud;
using namespace backendtest;
using storetest::failure;
using storetest::succeed;
using storetest::value;
using testsupport::CuttingProxy;
using testsupport::RawBackendSocket;

namespace {

const QString kFirm = QStringLiteral("firmA");

// A listener's deliveries: one entry per snapshot, each change as "type id".
class ChangeRecorder {
public:
    explicit ChangeRecorder(const Query &query)
    {
        registration = query.addSnapshotListener(
            [this](const QuerySnapshot &snapshot) {
                QStringList ids;
                QStringList changes;
                for (const DocumentSnapshot &doc : snapshot.docs())
                    ids << doc.id();
                for (const DocumentChange &c : snapshot.docChanges()) {
                    const char *type = c.type() == DocumentChange::Type::Added ? "added" : (c.type() == DocumentChange::Type::Modified ? "modified" : "removed");
                    changes << QStringLiteral("%1 %2").arg(QLatin1String(type), c.document().id());
                }
                snapshots.push_back({ids, changes});
            },
            [this](const FirebaseException &e) { errors << e.code(); });
    }
    ~ChangeRecorder() { registration.remove(); }

    bool waitForIds(const QStringList &ids)
    {
        return testsupport::waitUntil([&] { return !snapshots.empty() && snapshots.back().first == ids; });
    }
    // Every change delivered from snapshot `from` on.
    QStringList changesSince(size_t from) const
    {
        QStringList all;
        for (size_t i = from; i < snapshots.size(); ++i)
            all << snapshots[i].second;
        return all;
    }

    std::vector<std::pair<QStringList, QStringList>> snapshots;
    QStringList errors;
    ListenerRegistration registration;
};

class ServerFaults : public BackendFixture {
protected:
    void SetUp() override
    {
        BackendFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(server) << "the fault tests need the server mode";
    }

    // A collection of the firm where every member reads and its managers write any document.
    QString itemsPath() const { return QStringLiteral("companies/%1/modular_tank/root/organization_settings").arg(kFirm); }
    CollectionReference items(Client &on) { return on.firestore().collection(itemsPath()); }
    MapValue stored(const QString &id) { return value(operatorStore().collection(itemsPath()).doc(id).get()).data(); }

};

} // namespace

TEST_P(ServerFaults, ListenersResumeAfterARestartWithExactlyTheChangesMadeMeanwhile)
{
    Client &ada = client();
    joinFirm(ada, kFirm, QStringLiteral("ada@example.com"), {{"isManager", true}});
    succeed(items(ada).doc("a").set({{"n", 1}}));
    succeed(items(ada).doc("b").set({{"n", 2}}));
    succeed(items(ada).doc("c").set({{"n", 3}}));
    ChangeRecorder rec(items(ada).orderBy("n"));
    ASSERT_TRUE(rec.waitForIds({"a", "b", "c"}));
    const size_t beforeKill = rec.snapshots.size();

    server->kill();
    // Out of reach: the write fails as the application knows it, and is not saved later.
    EXPECT_EQ(failure(items(ada).doc("lost").set({{"n", 9}})), QStringLiteral("unavailable"));

    // Other computers go on while this one is cut off (here: straight into the server's file).
    succeed(operatorStore().collection(itemsPath()).doc("a").update({{"n", 10}}));
    succeed(operatorStore().collection(itemsPath()).doc("b").deleteDocument());
    succeed(operatorStore().collection(itemsPath()).doc("d").set({{"n", 0}}));

    ASSERT_TRUE(server->start()) << server->error().toStdString();
    ASSERT_TRUE(rec.waitForIds({"d", "c", "a"}));
    // A last write after the resume: everything delivered before it is all there will be.
    succeed(items(ada).doc("c").update({{"n", 4}}));
    ASSERT_TRUE(testsupport::waitUntil([&] { return rec.changesSince(beforeKill).contains(QStringLiteral("modified c")); }));

    QStringList changes = rec.changesSince(beforeKill);
    changes.sort();
    EXPECT_EQ(changes, QStringList({"added d", "modified a", "modified c", "removed b"}));
    EXPECT_TRUE(rec.errors.isEmpty()) << rec.errors.join(',').toStdString();
    EXPECT_TRUE(stored(QStringLiteral("lost")).empty());
}

TEST_P(ServerFaults, ACutDuringACommitLandsAllOrNothingAndTheClientKnowsWhich)
{
    CuttingProxy proxy(quint16(server->port()));
    routeClientsThrough(proxy.port());
    Client &ada = client();
    joinFirm(ada, kFirm, QStringLiteral("ada@example.com"), {{"isManager", true}});

    // Before the server hears the batch, and after it committed but before its answer arrives.
    struct Case {
        CuttingProxy::Cut cut;
        const char *prefix;
    };
    for (const Case &c : {Case{CuttingProxy::Cut::OnClientSend, "sent"}, Case{CuttingProxy::Cut::OnServerReply, "answered"}}) {
        SCOPED_TRACE(c.prefix);
        WriteBatch batch = ada.firestore().batch();
        for (int i = 0; i < 3; ++i)
            batch.set(items(ada).doc(QStringLiteral("%1-%2").arg(QLatin1String(c.prefix)).arg(i)), {{"i", i}});
        proxy.arm(c.cut);
        const QString code = failure(batch.commit());
        EXPECT_EQ(proxy.cuts(), 1);

        int landed = 0;
        for (int i = 0; i < 3; ++i)
            landed += stored(QStringLiteral("%1-%2").arg(QLatin1String(c.prefix)).arg(i)).empty() ? 0 : 1;
        // All or nothing, and what the client was told is what the store holds.
        if (code.isEmpty())
            EXPECT_EQ(landed, 3);
        else {
            EXPECT_EQ(code, QStringLiteral("unavailable"));
            EXPECT_EQ(landed, 0);
        }
    }
    // The line comes back: the client works again through a new connection.
    succeed(items(ada).doc("after").set({{"v", 1}}));
    EXPECT_GE(proxy.linesOpened(), 2);
}

TEST_P(ServerFaults, ARevokedOrDisabledAccountIsRefusedWhileConnected)
{
    Client &ada = client();
    const QString uid = joinFirm(ada, kFirm, QStringLiteral("ada@example.com"), {{"isManager", true}});
    succeed(items(ada).doc("x").set({{"v", 1}}));

    // Revoked while connected: the next request is refused and the client signs out.
    operatorAccounts()->deleteSessionsOf(uid, QByteArray());
    const QString code = failure(items(ada).doc("x").get());
    EXPECT_TRUE(code == QStringLiteral("unauthenticated") || code == QStringLiteral("permission-denied")) << code.toStdString();
    EXPECT_TRUE(testsupport::waitUntil([&] { return !ada.auth().currentUser(); }));

    // Switched off by the operator: a fresh sign-in is refused too.
    AuthOperator(operatorAccounts()).setUserDisabled(uid, true);
    EXPECT_EQ(failure(ada.auth().signInWithEmailAndPassword(QStringLiteral("ada@example.com"), QString::fromLatin1(kPassword))),
              QStringLiteral("user-disabled"));
    EXPECT_EQ(Value(stored(QStringLiteral("x"))), Value(MapValue{{"v", 1}}));
}

INSTANTIATE_TEST_SUITE_P(Modes, ServerFaults, ::testing::Values(BackendMode::Server), modeName);

namespace {

QJsonObject op(const char *name, std::initializer_list<std::pair<const char *, QJsonValue>> fields = {})
{
    QJsonObject request;
    request.insert(QStringLiteral("op"), QString::fromLatin1(name));
    for (const auto &[key, value] : fields)
        request.insert(QString::fromLatin1(key), value);
    return request;
}

// The server alone, driven by hand-made connections: what a program that is not the
// application can and cannot get out of it.
class RawServer : public ::testing::Test {
protected:
    void SetUp() override
    {
#ifdef KORVALINE_SERVER_EXECUTABLE
        server.emplace(QStringLiteral(KORVALINE_SERVER_EXECUTABLE), dir.path());
        ASSERT_TRUE(server->init()) << server->error().toStdString();
        ASSERT_TRUE(server->start()) << server->error().toStdString();
#else
        GTEST_SKIP() << "this build has no korvaline-server";
#endif
    }

    // A connection that has said hello in the protocol's current version.
    std::unique_ptr<RawBackendSocket> connection()
    {
        auto socket = std::make_unique<RawBackendSocket>();
        EXPECT_TRUE(socket->open(server->url(), server->fingerprint()));
        EXPECT_EQ(RawBackendSocket::errorCode(socket->request(op("hello", {{"version", 1}}))), QString());
        return socket;
    }

    // An ID token of a member of firmA, made by the back end's own key on the server's file;
    // `issuedAtMs` moves the moment it was issued.
    QString memberToken(const QString &email, std::optional<qint64> issuedAtMs = std::nullopt)
    {
        if (issuedAtMs)
            AuthOperator::setClockForTesting([at = *issuedAtMs] { return at; });
        DeploymentSettings settings = DeploymentSettings::fromEnvironment(QProcessEnvironment());
        settings.outboxDir = server->outboxDir();
        FirebaseAuth auth(AuthStore::open(server->databasePath()), std::make_shared<AccountMailer>(settings), nullptr);
        AuthUser user;
        if (AuthStore::open(server->databasePath())->accountByEmail(email))
            user = value(auth.signInWithEmailAndPassword(email, QStringLiteral("s3cret-pass")));
        else
            user = value(auth.createUserWithEmailAndPassword(email, QStringLiteral("s3cret-pass")));
        const QString token = value(auth.getIdToken());
        AuthOperator::setClockForTesting({});
        succeed(FirebaseFirestore::openUnchecked(server->databasePath())
                    .doc(QStringLiteral("global_users/") + user.uid)
                    .set({{"companyId", "firmA"}, {"isActive", true}}));
        succeed(FirebaseFirestore::openUnchecked(server->databasePath())
                    .doc(QStringLiteral("companies/firmA/users/") + user.uid)
                    .set({{"email", email}, {"isActive", true}, {"isManager", true}}));
        uid = user.uid;
        return token;
    }

    QTemporaryDir dir;
    std::optional<testsupport::KorvalineServerProcess> server;
    QString uid;
};

} // namespace

TEST_F(RawServer, StartsOnItsTrialCertificateTrustsOnlyThePinAndComesBackOnItsPort)
{
    const int port = server->port();
    EXPECT_GT(port, 0);
    EXPECT_TRUE(server->output().contains("event=listening"));
    connection();

    // Another certificate's fingerprint: the connection never opens.
    RawBackendSocket wrongPin;
    EXPECT_FALSE(wrongPin.open(server->url(), QString(server->fingerprint()).replace(0, 2, server->fingerprint().startsWith('0') ? "11" : "00")));

    // A protocol of another version is told so.
    RawBackendSocket old;
    ASSERT_TRUE(old.open(server->url(), server->fingerprint()));
    EXPECT_EQ(RawBackendSocket::errorCode(old.request(op("hello", {{"version", 999}}))), QStringLiteral("failed-precondition"));

    server->kill();
    ASSERT_TRUE(server->start()) << server->error().toStdString();
    EXPECT_EQ(server->port(), port);
    connection();
}

TEST_F(RawServer, ExpiredForgedAndForeignTokensAreRefused)
{
    const QString expired = memberToken(QStringLiteral("ada@example.com"),
                                        QDateTime::currentMSecsSinceEpoch() - 2 * FirebaseAuth::kIdTokenLifetimeMs);
    const QString valid = memberToken(QStringLiteral("ada@example.com"));
    succeed(FirebaseFirestore::openUnchecked(server->databasePath()).doc(QStringLiteral("companies/firmA/modular_tank/root/organization_settings/x")).set({{"v", 1}}));
    const QJsonObject get = op("doc.get", {{"path", QStringLiteral("companies/firmA/modular_tank/root/organization_settings/x")}});

    {
        auto raw = connection();
        EXPECT_EQ(RawBackendSocket::errorCode(raw->request(get)), QStringLiteral("unauthenticated"));
        EXPECT_EQ(RawBackendSocket::errorCode(raw->request(op("token", {{"idToken", valid}}))), QString());
        const auto reply = raw->request(get);
        EXPECT_EQ(RawBackendSocket::errorCode(reply), QString());
        EXPECT_TRUE(reply && reply->value(QStringLiteral("doc")).isObject());
    }
    for (const QString &token : QStringList{expired, QStringLiteral("forged.token.value"), valid + QStringLiteral("x")}) {
        auto raw = connection();
        EXPECT_EQ(RawBackendSocket::errorCode(raw->request(op("token", {{"idToken", token}}))), QStringLiteral("unauthenticated"));
        EXPECT_EQ(RawBackendSocket::errorCode(raw->request(get)), QStringLiteral("unauthenticated"));
    }

    // Another firm's member holds a valid token and still reads nothing of firmA.
    const QString stranger = memberToken(QStringLiteral("eve@example.com"));
    succeed(FirebaseFirestore::openUnchecked(server->databasePath()).doc(QStringLiteral("global_users/") + uid).set({{"companyId", "firmB"}, {"isActive", true}}));
    auto raw = connection();
    EXPECT_EQ(RawBackendSocket::errorCode(raw->request(op("token", {{"idToken", stranger}}))), QString()) << server->output().toStdString();
    EXPECT_EQ(RawBackendSocket::errorCode(raw->request(get)), QStringLiteral("permission-denied"));
    // A listener is refused at once or ended by its first push; no document ever travels.
    const QString listen = RawBackendSocket::errorCode(raw->request(op("listen.doc", {{"listen", 1}, {"path", QStringLiteral("companies/firmA/modular_tank/root/organization_settings/x")}})));
    if (listen.isEmpty()) {
        ASSERT_TRUE(raw->waitForPushes(1, 1));
        EXPECT_EQ(raw->pushesOf(1).front().value(QStringLiteral("error")).toObject().value(QStringLiteral("code")).toString(),
                  QStringLiteral("permission-denied"));
        EXPECT_FALSE(raw->pushesOf(1).front().contains(QStringLiteral("doc")));
    } else {
        EXPECT_EQ(listen, QStringLiteral("permission-denied"));
    }
}

TEST_F(RawServer, AnOversizedMessageClosesOnlyTheConnectionThatSentIt)
{
    const QString token = memberToken(QStringLiteral("ada@example.com"));
    auto bystander = connection();
    ASSERT_EQ(RawBackendSocket::errorCode(bystander->request(op("token", {{"idToken", token}}))), QString());
    ASSERT_EQ(RawBackendSocket::errorCode(bystander->request(op("listen.doc", {{"listen", 7}, {"path", QStringLiteral("companies/firmA/modular_tank/root/organization_settings/x")}}))), QString());
    ASSERT_TRUE(bystander->waitForPushes(7, 1));

    auto sender = connection();
    sender->sendText(QString(17 * 1024 * 1024, QLatin1Char('x')));
    ASSERT_TRUE(sender->waitClosed());
    EXPECT_EQ(sender->closeCode(), QWebSocketProtocol::CloseCodeTooMuchData);

    // Garbage of a normal size is answered with a code, never with the server's insides.
    const auto unknown = bystander->request(op("no.such.op"));
    EXPECT_FALSE(RawBackendSocket::errorCode(unknown).isEmpty());
    EXPECT_FALSE(RawBackendSocket::errorMessage(unknown).contains(QStringLiteral(".cpp")));

    // The other connection carries on, its listener included.
    Mutation write;
    write.path = ResourcePath::document(QStringLiteral("companies/firmA/modular_tank/root/organization_settings/x"));
    write.data = MapValue{{"v", 2}};
    EXPECT_EQ(RawBackendSocket::errorCode(bystander->request(op("commit", {{"commitId", QStringLiteral("c-1")},
                                                                          {"mutations", WireCodec::encodeMutations({write})}}))),
              QString());
    EXPECT_TRUE(bystander->waitForPushes(7, 2));
    EXPECT_FALSE(bystander->closed());
    EXPECT_EQ(RawBackendSocket::errorCode(bystander->request(op("doc.get", {{"path", QStringLiteral("companies/firmA/modular_tank/root/organization_settings/x")}}))), QString());
}

// The operator's tool works on the server's file beside the running server: a sign-in it ends
// and an account it switches off are refused from the connection's next request on.
TEST_F(RawServer, SignInsTheOperatorEndsAreRefusedAtTheNextRequest)
{
    succeed(FirebaseFirestore::openUnchecked(server->databasePath()).doc(QStringLiteral("companies/firmA/modular_tank/root/organization_settings/x")).set({{"v", 1}}));
    const QJsonObject get = op("doc.get", {{"path", QStringLiteral("companies/firmA/modular_tank/root/organization_settings/x")}});
    struct Case {
        const char *name;
        std::function<void(const QString &uid)> end;
    };
    const std::vector<Case> cases{
        {"revoked", [this](const QString &who) { AuthStore::open(server->databasePath())->deleteSessionsOf(who, QByteArray()); }},
        {"disabled", [this](const QString &who) { AuthOperator(AuthStore::open(server->databasePath())).setUserDisabled(who, true); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString token = memberToken(QStringLiteral("%1@example.com").arg(QLatin1String(c.name)));
        auto raw = connection();
        ASSERT_EQ(RawBackendSocket::errorCode(raw->request(op("token", {{"idToken", token}}))), QString());
        ASSERT_EQ(RawBackendSocket::errorCode(raw->request(get)), QString());
        c.end(uid);
        const auto refused = raw->request(get);
        EXPECT_TRUE(RawBackendSocket::errorCode(refused) == QStringLiteral("unauthenticated") || !refused) << server->output().toStdString();
    }
}
