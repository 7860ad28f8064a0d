// What a firm's network does to korvaline-server and its clients: a server that dies and comes
// back, a line cut in the middle of a commit, stale or forged sign-ins, and a sender of
// oversized messages. Only the server mode has these faults; the embedded build skips them.
#include "tests/cloud/backend_testbed.h"
#include "tests/support/cutting_proxy.h"
#include "tests/support/raw_backend_socket.h"

#include "cloud/auth/account_mailer.h"
#include "cloud/auth/auth_operator.h"

#include <QDateTime>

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

    QString itemsPath() const { return QStringLiteral("companies/%1/items").arg(kFirm); }
    CollectionReference items(Client &on) { return on.firestore().collection(itemsPath()); }
    MapValue stored(const QString &id) { return value(operatorStore().collection(itemsPath()).doc(id).get()).data(); }

    // A raw connection that has said hello in the protocol's current version.
    std::unique_ptr<RawBackendSocket> rawConnection()
    {
        auto socket = std::make_unique<RawBackendSocket>();
        EXPECT_TRUE(socket->open(server->url(), server->fingerprint()));
        const auto hello = socket->request({{QStringLiteral("op"), QStringLiteral("hello")}, {QStringLiteral("version"), 1}});
        EXPECT_EQ(RawBackendSocket::errorCode(hello), QString());
        return socket;
    }
};

} // namespace

TEST_P(ServerFaults, ListenersResumeAfterARestartWithExactlyTheChangesMadeMeanwhile)
{
    Client &ada = client();
    joinFirm(ada, kFirm, QStringLiteral("ada@example.com"));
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
    joinFirm(ada, kFirm, QStringLiteral("ada@example.com"));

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

TEST_P(ServerFaults, RevokedDisabledExpiredAndForgedSignInsAreRefused)
{
    Client &ada = client();
    const QString uid = joinFirm(ada, kFirm, QStringLiteral("ada@example.com"));
    succeed(items(ada).doc("x").set({{"v", 1}}));

    // An ID token made by the back end's own key, but issued two hours ago: expired by now.
    const qint64 twoHoursAgo = QDateTime::currentMSecsSinceEpoch() - 2 * FirebaseAuth::kIdTokenLifetimeMs;
    AuthOperator::setClockForTesting([twoHoursAgo] { return twoHoursAgo; });
    FirebaseAuth stale(operatorAccounts(), std::make_shared<AccountMailer>(settings), nullptr);
    value(stale.signInWithEmailAndPassword(QStringLiteral("ada@example.com"), QString::fromLatin1(kPassword)));
    const QString expiredToken = value(stale.getIdToken());
    AuthOperator::setClockForTesting({});
    FirebaseAuth fresh(operatorAccounts(), std::make_shared<AccountMailer>(settings), nullptr);
    value(fresh.signInWithEmailAndPassword(QStringLiteral("ada@example.com"), QString::fromLatin1(kPassword)));
    const QString validToken = value(fresh.getIdToken());

    QJsonObject get;
    get.insert(QStringLiteral("op"), QStringLiteral("doc.get"));
    get.insert(QStringLiteral("path"), QString(itemsPath() + QStringLiteral("/x")));
    {
        auto raw = rawConnection();
        EXPECT_EQ(RawBackendSocket::errorCode(raw->request(get)), QStringLiteral("unauthenticated"));
        EXPECT_EQ(RawBackendSocket::errorCode(raw->request({{QStringLiteral("op"), QStringLiteral("token")}, {QStringLiteral("idToken"), validToken}})), QString());
        EXPECT_EQ(RawBackendSocket::errorCode(raw->request(get)), QString());
    }
    for (const QString &token : QStringList{expiredToken, QStringLiteral("forged.token.value"), validToken + QStringLiteral("x")}) {
        auto raw = rawConnection();
        EXPECT_NE(RawBackendSocket::errorCode(raw->request({{QStringLiteral("op"), QStringLiteral("token")}, {QStringLiteral("idToken"), token}})), QString());
        EXPECT_EQ(RawBackendSocket::errorCode(raw->request(get)), QStringLiteral("unauthenticated"));
    }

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

TEST_P(ServerFaults, AnOversizedMessageClosesOnlyTheConnectionThatSentIt)
{
    Client &ada = client();
    joinFirm(ada, kFirm, QStringLiteral("ada@example.com"));
    ChangeRecorder rec(items(ada));
    ASSERT_TRUE(rec.waitForIds({}));

    auto raw = rawConnection();
    raw->sendText(QString(17 * 1024 * 1024, QLatin1Char('x')));
    ASSERT_TRUE(raw->waitClosed());
    EXPECT_EQ(raw->closeCode(), QWebSocketProtocol::CloseCodeTooMuchData);

    // Garbage of a normal size is answered with a code, never with the server's insides.
    auto other = rawConnection();
    const auto unknown = other->request({{QStringLiteral("op"), QStringLiteral("no.such.op")}});
    EXPECT_FALSE(RawBackendSocket::errorCode(unknown).isEmpty());
    EXPECT_FALSE(RawBackendSocket::errorMessage(unknown).contains(QStringLiteral(".cpp")));

    // Everyone else carries on: the listening client sees the next write.
    succeed(items(ada).doc("next").set({{"v", 1}}));
    ASSERT_TRUE(rec.waitForIds({"next"}));
    EXPECT_TRUE(rec.errors.isEmpty());
    EXPECT_EQ(RawBackendSocket::errorCode(other->request({{QStringLiteral("op"), QStringLiteral("hello")}, {QStringLiteral("version"), 1}})), QString());
}

INSTANTIATE_TEST_SUITE_P(Modes, ServerFaults, ::testing::Values(BackendMode::Server), modeName);
