// What a firm's network does to korvaline-server and its clients: a server that dies and comes
// back, a line cut in the middle of a commit, stale or forged sign-ins, and a sender of
// oversized messages. Only the server mode has these faults; the embedded build skips them.
#include "tests/cloud/backend_testbed.h"
#include "tests/cloud/commit_campaign.h"
#include "tests/support/cutting_proxy.h"
#include "tests/support/raw_backend_socket.h"

#include "cloud/accounts/account_mailer.h"
#include "cloud/accounts/auth_operator.h"
#include "cloud/accounts/auth_store.h"
#include "cloud/documents/field_value.h"
#include "cloud/documents/mutation.h"
#include "cloud/remote/backend_connection.h"
#include "cloud/remote/reconnect_schedule.h"
#include "cloud/remote/wire_codec.h"
#include "cloud/remote/wire_protocol.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QJsonArray>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>

#include <algorithm>

#include <map>
#include <vector>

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
            [this](const BackEndException &e) { errors << e.code(); });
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

    // A collection of the firm where every member reads and its managers write any document
    // (tests/support/scratch_area.h).
    bool usesScratchArea() const override { return true; }
    QString itemsPath() const { return QStringLiteral("companies/%1/modular_tank/root/scratch").arg(kFirm); }
    CollectionReference items(Client &on) { return on.documents().collection(itemsPath()); }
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
    // Out of reach (and known to be, so the write is never sent): it fails as the application
    // knows it, and is not saved later.
    ASSERT_TRUE(testsupport::waitUntil([&] { return ada.app->connection()->isReconnecting(); }));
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

// A restart of the server: each computer, left alone, finds it again by its own schedule and
// writes; meanwhile it said it was reconnecting, and afterwards that it is not.
TEST_P(ServerFaults, AfterARestartEveryClientWritesAgainOnItsOwnAndSaidItWasReconnecting)
{
    Client &ada = client();
    joinFirm(ada, kFirm, QStringLiteral("ada@example.com"), {{"isManager", true}});
    Client &bob = connect();
    joinFirm(bob, kFirm, QStringLiteral("bob@example.com"), {{"isManager", true}});
    std::map<QString, std::vector<bool>> states;
    for (Client *c : {&ada, &bob}) {
        const QString name = c == &ada ? QStringLiteral("ada") : QStringLiteral("bob");
        QObject::connect(c->app->connection().get(), &BackendConnection::reconnectingChanged, c->app->connection().get(),
                         [&states, name](bool reconnecting) { states[name].push_back(reconnecting); });
        succeed(items(*c).doc(name).set({{"n", 1}}));
    }

    server->kill();
    ASSERT_TRUE(testsupport::waitUntil([&] { return ada.app->connection()->isReconnecting() && bob.app->connection()->isReconnecting(); }));
    ASSERT_TRUE(server->start()) << server->error().toStdString();
    // Nothing here asks them to: only their own reconnection brings them back.
    ASSERT_TRUE(testsupport::waitUntil([&] { return ada.app->connection()->isReady() && bob.app->connection()->isReady(); }));
    succeed(items(ada).doc("ada-after").set({{"n", 2}}));
    succeed(items(bob).doc("bob-after").set({{"n", 2}}));

    EXPECT_EQ(states[QStringLiteral("ada")], (std::vector<bool>{true, false}));
    EXPECT_EQ(states[QStringLiteral("bob")], (std::vector<bool>{true, false}));
    EXPECT_FALSE(stored(QStringLiteral("ada-after")).empty());
    EXPECT_FALSE(stored(QStringLiteral("bob-after")).empty());
}

// Someone who wants the server now does not wait for the next scheduled attempt: here that one is
// half an hour away, so only the request itself can have made the connection again.
TEST_P(ServerFaults, ARequestWhileCutOffConnectsAtOnceInsteadOfWaitingForItsTurn)
{
    BackendConnection line(QUrl(server->url()), server->fingerprint(), ReconnectSchedule({3600 * 1000, 3600 * 1000}, [] { return 0.0; }));
    int losses = 0;
    QObject::connect(&line, &BackendConnection::lost, &line, [&losses] { ++losses; });
    ASSERT_TRUE(value(line.reachNow(wire::kConnectTimeoutMs)));

    server->kill();
    // Lost, and the attempt made at once failed too: the schedule now waits.
    ASSERT_TRUE(testsupport::waitUntil([&] { return losses >= 2; }));
    EXPECT_TRUE(line.isReconnecting());
    ASSERT_TRUE(server->start()) << server->error().toStdString();

    QJsonObject read;
    read.insert(QStringLiteral("path"), QString(itemsPath() + QStringLiteral("/x")));
    // Not signed in: the server's own refusal, which it can only give over a new connection.
    EXPECT_EQ(failure(line.request(QStringLiteral("documents"), QString::fromLatin1(wire::kOpDocGet), read)),
              QStringLiteral("unauthenticated"));
    EXPECT_TRUE(line.isReady());
    EXPECT_FALSE(line.isReconnecting());
}

// A line is settled only once each listener on it has had its first state and no request waits
// for its reply: what a caller waits for before it may take the server's next words as the
// answer to its own request.
TEST_P(ServerFaults, ALineIsSettledOnlyOnceEveryListenerHasHadItsFirstState)
{
    Client &ada = client();
    joinFirm(ada, kFirm, QStringLiteral("ada@example.com"), {{"isManager", true}});
    succeed(items(ada).doc("a").set({{"n", 1}}));
    const std::shared_ptr<BackendConnection> line = ada.app->connection();
    ASSERT_TRUE(testsupport::waitUntil([&] { return line->isSettled(); }));

    ChangeRecorder rec(items(ada).orderBy("n"));
    // Registered, and nothing heard yet: the event loop has not run since.
    EXPECT_FALSE(line->isSettled());
    ASSERT_TRUE(testsupport::waitUntil([&] { return line->isSettled(); }));
    ASSERT_EQ(rec.snapshots.size(), 1u);
    EXPECT_EQ(rec.snapshots.front().first, QStringList({"a"}));

    // A new line: the listener registers again and the line waits for its first state anew.
    std::optional<bool> settledWhenReady;
    QObject watching; // ends the watch with the test, however it ends
    QObject::connect(line.get(), &BackendConnection::ready, &watching, [&] { settledWhenReady = line->isSettled(); });
    server->kill();
    ASSERT_TRUE(testsupport::waitUntil([&] { return line->isReconnecting(); }));
    ASSERT_TRUE(server->start()) << server->error().toStdString();
    ASSERT_TRUE(testsupport::waitUntil([&] { return line->isSettled(); }));
    EXPECT_EQ(settledWhenReady, std::optional<bool>(false));
    EXPECT_TRUE(rec.errors.isEmpty()) << rec.errors.join(',').toStdString();
}

// The server's database file deleted under it: every commit fails, and the operator's log says
// why in one line, not one per refused commit.
TEST_P(ServerFaults, CommitsIntoADeletedDatabaseFileAreLoggedOnceWithTheCause)
{
    Client &ada = client();
    joinFirm(ada, kFirm, QStringLiteral("ada@example.com"), {{"isManager", true}});
    succeed(items(ada).doc("kept").set({{"n", 1}}));

    const QString database = server->databasePath();
    for (const QString &suffix : QStringList{QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(database + suffix);
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(failure(items(ada).doc(QStringLiteral("lost-%1").arg(i)).set({{"n", i}})), QString());

    server->kill(); // everything it wrote is read now
    const QString output = QString::fromUtf8(server->output());
    EXPECT_EQ(output.count(QStringLiteral("event=store-write-failed")), 1) << output.toStdString();
    const QRegularExpression line(QStringLiteral("event=store-write-failed file=(\\S+) cause=deleted "));
    const QRegularExpressionMatch match = line.match(output);
    ASSERT_TRUE(match.hasMatch()) << output.toStdString();
    EXPECT_EQ(match.captured(1), database);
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

// Three computers increment one counter in batches (each batch with a marker document of its
// own) while the server is killed with SIGKILL again and again and lines are cut mid-commit.
// Whatever was acknowledged is there, whatever was told "not saved" is not, and the counter
// equals the batches that landed: nothing applied twice.
TEST_P(ServerFaults, KilledAndCutServersLoseNoAcknowledgedCommitAndApplyNoneTwice)
{
    const int kills = campaignRounds();
    const int ackedPerWriter = 4 * kills + 6;
    CuttingProxy proxy(quint16(server->port()));
    CommitCampaign campaign(3, ackedPerWriter, QStringLiteral("wss://127.0.0.1:%1").arg(proxy.port()), server->fingerprint(), kFirm,
                            QString::fromLatin1(kPassword), [&](const QString &email) { joinFirm(connect(), kFirm, email, {{"isManager", true}}); });
    // Every writer is signed in and writing before the first fault.
    ASSERT_TRUE(testsupport::waitUntil([&] { return campaign.allWriting(); }));
    int killed = 0;
    int cuts = 0;
    for (int round = 0; round < kills && !campaign.allFinished(); ++round) {
        cuts += proxy.cuts();
        // A line cut before the server hears a commit, or after it committed but before the answer.
        if (qEnvironmentVariableIntValue("KORVALINE_CAMPAIGN_NO_CUTS") == 0)
            proxy.arm(round % 2 == 0 ? CuttingProxy::Cut::OnServerReply : CuttingProxy::Cut::OnClientSend);
        const qsizetype before = campaign.totalLines();
        ASSERT_TRUE(testsupport::waitUntil([&] { return campaign.totalLines() >= before + 6 || campaign.allFinished(); })) << campaign.report();
        server->kill();
        ++killed;
        ASSERT_TRUE(server->start()) << server->error().toStdString();
    }
    cuts += proxy.cuts();
    proxy.arm(CuttingProxy::Cut::Never);
    ASSERT_TRUE(testsupport::waitUntil([&] { return campaign.allFinished(); })) << campaign.report();

    const CommitCampaign::Outcome outcome = campaign.tally(value(operatorStore().collection(itemsPath()).get()));
    printCampaign("kills", killed, cuts, outcome);
    EXPECT_GE(killed, 1);
    EXPECT_EQ(outcome.acked.size(), qsizetype(campaign.writers().size()) * ackedPerWriter);
    EXPECT_EQ(outcome.ackedLost, 0);
    EXPECT_EQ(outcome.doubleApplied, 0);
    EXPECT_EQ(outcome.falselyNotSaved, 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, ServerFaults, ::testing::Values(BackendMode::Server), modeName);

namespace {

// A commit whose line is cut, on a server on SQLite and on one on PostgreSQL.
class CutCommits : public ServerFaults {
protected:
    // A batch of three markers under `prefix`, committed by `ada`.
    QCoro::Task<void> commitBatch(Client &ada, const QString &prefix)
    {
        WriteBatch batch = ada.documents().batch();
        for (int i = 0; i < 3; ++i)
            batch.set(items(ada).doc(QStringLiteral("%1-%2").arg(prefix).arg(i)), {{"i", i}});
        return batch.commit();
    }
    int landed(const QString &prefix)
    {
        int count = 0;
        for (int i = 0; i < 3; ++i)
            count += stored(QStringLiteral("%1-%2").arg(prefix).arg(i)).empty() ? 0 : 1;
        return count;
    }
};

// Cut before the server hears the batch, or after it committed but before its answer arrives:
// the client asks the server about the commit's id on the next connection, and the user hears
// "saved" (the call returns) or "not saved", as it is, never "may not have been saved".
TEST_P(CutCommits, ACommitWhoseAnswerWasCutIsReportedSavedOrNotSavedAsItLanded)
{
    CuttingProxy proxy(quint16(server->port()));
    routeClientsThrough(proxy.port());
    Client &ada = client();
    joinFirm(ada, kFirm, QStringLiteral("ada@example.com"), {{"isManager", true}});

    struct Case {
        CuttingProxy::Cut cut;
        const char *prefix;
        bool lands;
    };
    for (const Case &c : {Case{CuttingProxy::Cut::OnClientSend, "sent", false}, Case{CuttingProxy::Cut::OnServerReply, "answered", true}}) {
        SCOPED_TRACE(c.prefix);
        proxy.arm(c.cut);
        const QString outcome = storetest::failure(commitBatch(ada, QString::fromLatin1(c.prefix)));
        EXPECT_EQ(proxy.cuts(), 1);
        EXPECT_EQ(landed(QString::fromLatin1(c.prefix)), c.lands ? 3 : 0);
        EXPECT_EQ(outcome, c.lands ? QString() : QStringLiteral("unavailable"));
    }
    // The "not saved" one says so, in the words the user reads.
    proxy.arm(CuttingProxy::Cut::OnClientSend);
    QString message;
    QCoro::waitFor([](QCoro::Task<void> commit, QString &into) -> QCoro::Task<void> {
        try {
            co_await std::move(commit);
        } catch (const BackEndException &e) {
            into = e.message();
        }
    }(commitBatch(ada, QStringLiteral("told")), message));
    EXPECT_TRUE(message.contains(QStringLiteral("the changes were not saved"))) << message.toStdString();
    EXPECT_EQ(landed(QStringLiteral("told")), 0);
    // The line comes back: the client works again through a new connection.
    succeed(items(ada).doc("after").set({{"v", 1}}));
    EXPECT_GE(proxy.linesOpened(), 4);
}

// The answer is cut and the server stays out of reach: only then does the user hear that the change
// may not have been saved, and the change is not sent again behind the user's back.
TEST_P(CutCommits, ACommitCutWhileTheServerStaysAwayMayNotHaveBeenSavedAndIsNotSentAgain)
{
    CuttingProxy proxy(quint16(server->port()));
    routeClientsThrough(proxy.port());
    Client &ada = client();
    joinFirm(ada, kFirm, QStringLiteral("ada@example.com"), {{"isManager", true}});
    succeed(items(ada).doc("counter").set({{"n", 0}}));
    // A short wait for a server that does not come back, so the test does not sit out the
    // deployment's.
    ada.app->connection()->setOutcomeWaitMs(500);

    // New lines lead nowhere from now on; the one open still reaches the server.
    quint16 nowhere = 0;
    {
        QTcpServer closed;
        ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
        nowhere = closed.serverPort();
    }
    proxy.setServerPort(nowhere);
    proxy.arm(CuttingProxy::Cut::OnServerReply);
    QString code = QStringLiteral("pending");
    QString message;
    QCoro::Task<void> asking = [](QCoro::Task<void> commit, QString &codeInto, QString &messageInto) -> QCoro::Task<void> {
        try {
            co_await std::move(commit);
            codeInto.clear();
        } catch (const BackEndException &e) {
            codeInto = e.code();
            messageInto = e.message();
        }
    }(items(ada).doc("counter").update({{"n", FieldValue::increment(1)}}), code, message);
    ASSERT_TRUE(testsupport::waitUntil([&] { return code != QStringLiteral("pending"); }));
    EXPECT_EQ(proxy.cuts(), 1);
    EXPECT_EQ(code, QStringLiteral("unavailable"));
    EXPECT_TRUE(message.contains(QStringLiteral("may not have been saved"))) << message.toStdString();

    proxy.setServerPort(quint16(server->port()));
    // The next write goes through, and the one in doubt landed once, as the server had answered.
    succeed(items(ada).doc("after").set({{"v", 1}}));
    EXPECT_EQ(Value(stored(QStringLiteral("counter"))), Value(MapValue{{"n", 1}}));
}

INSTANTIATE_TEST_SUITE_P(Modes, CutCommits, ::testing::Values(BackendMode::Server, BackendMode::ServerOnPostgres), modeName);

} // namespace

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
#ifdef KORVALINE_SCRATCH_SERVER_EXECUTABLE
        // Its firm's documents are in the scratch collection (tests/support/scratch_area.h).
        server.emplace(QStringLiteral(KORVALINE_SCRATCH_SERVER_EXECUTABLE), dir.path());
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
        AccountClient auth(AuthStore::open(server->databasePath()), std::make_shared<AccountMailer>(settings), nullptr);
        AuthUser user;
        if (AuthStore::open(server->databasePath())->accountByEmail(email))
            user = value(auth.signInWithEmailAndPassword(email, QStringLiteral("s3cret-pass")));
        else
            user = value(auth.createUserWithEmailAndPassword(email, QStringLiteral("s3cret-pass")));
        const QString token = value(auth.getIdToken());
        AuthOperator::setClockForTesting({});
        succeed(DocumentStore::openUnchecked(server->databasePath())
                    .doc(QStringLiteral("global_users/") + user.uid)
                    .set({{"companyId", "firmA"}, {"isActive", true}}));
        succeed(DocumentStore::openUnchecked(server->databasePath())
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

// An empty database file is what is left of a store, not a new one: the server does not start on
// it, and says why, naming the file.
TEST_F(RawServer, RefusesToStartOnAnEmptyDatabaseFileAndNamesIt)
{
    server->kill();
    const QString database = server->databasePath();
    for (const QString &suffix : {QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(database + suffix);
    QFile file(database);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.close();

    EXPECT_FALSE(server->start());
    EXPECT_FALSE(server->running());
    EXPECT_NE(server->exitCode(), 0);
    EXPECT_TRUE(server->output().contains(QStringLiteral("The database file %1 is empty").arg(database).toUtf8())) << server->output().toStdString();
    EXPECT_EQ(QFileInfo(database).size(), 0) << "the empty file must be left as it was";
}

TEST_F(RawServer, ExpiredForgedAndForeignTokensAreRefused)
{
    const QString expired = memberToken(QStringLiteral("ada@example.com"),
                                        QDateTime::currentMSecsSinceEpoch() - 2 * AccountClient::kIdTokenLifetimeMs);
    const QString valid = memberToken(QStringLiteral("ada@example.com"));
    succeed(DocumentStore::openUnchecked(server->databasePath()).doc(QStringLiteral("companies/firmA/modular_tank/root/scratch/x")).set({{"v", 1}}));
    const QJsonObject get = op("doc.get", {{"path", QStringLiteral("companies/firmA/modular_tank/root/scratch/x")}});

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
    succeed(DocumentStore::openUnchecked(server->databasePath()).doc(QStringLiteral("global_users/") + uid).set({{"companyId", "firmB"}, {"isActive", true}}));
    auto raw = connection();
    EXPECT_EQ(RawBackendSocket::errorCode(raw->request(op("token", {{"idToken", stranger}}))), QString()) << server->output().toStdString();
    EXPECT_EQ(RawBackendSocket::errorCode(raw->request(get)), QStringLiteral("permission-denied"));
    // A listener is refused at once or ended by its first push; no document ever travels.
    const QString listen = RawBackendSocket::errorCode(raw->request(op("listen.doc", {{"listen", 1}, {"path", QStringLiteral("companies/firmA/modular_tank/root/scratch/x")}})));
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
    ASSERT_EQ(RawBackendSocket::errorCode(bystander->request(op("listen.doc", {{"listen", 7}, {"path", QStringLiteral("companies/firmA/modular_tank/root/scratch/x")}}))), QString());
    ASSERT_TRUE(bystander->waitForPushes(7, 1));

    // Signed in: a connection not yet signed in is held to far smaller frames and cut off
    // before it has sent them, which this test is not about.
    auto sender = connection();
    ASSERT_EQ(RawBackendSocket::errorCode(sender->request(op("token", {{"idToken", token}}))), QString());
    sender->sendText(QString(17 * 1024 * 1024, QLatin1Char('x')));
    ASSERT_TRUE(sender->waitClosed());
    EXPECT_EQ(sender->closeCode(), QWebSocketProtocol::CloseCodeTooMuchData);

    // Garbage of a normal size is answered with a code, never with the server's insides.
    const auto unknown = bystander->request(op("no.such.op"));
    EXPECT_FALSE(RawBackendSocket::errorCode(unknown).isEmpty());
    EXPECT_FALSE(RawBackendSocket::errorMessage(unknown).contains(QStringLiteral(".cpp")));

    // The other connection carries on, its listener included.
    Mutation write;
    write.path = ResourcePath::document(QStringLiteral("companies/firmA/modular_tank/root/scratch/x"));
    write.data = MapValue{{"v", 2}};
    EXPECT_EQ(RawBackendSocket::errorCode(bystander->request(op("commit", {{"commitId", QStringLiteral("c-1")},
                                                                          {"mutations", WireCodec::encodeMutations({write})}}))),
              QString());
    EXPECT_TRUE(bystander->waitForPushes(7, 2));
    EXPECT_FALSE(bystander->closed());
    EXPECT_EQ(RawBackendSocket::errorCode(bystander->request(op("doc.get", {{"path", QStringLiteral("companies/firmA/modular_tank/root/scratch/x")}}))), QString());
}

// The operator's tool works on the server's file beside the running server: a sign-in it ends
// and an account it switches off are refused from the connection's next request on.
TEST_F(RawServer, SignInsTheOperatorEndsAreRefusedAtTheNextRequest)
{
    succeed(DocumentStore::openUnchecked(server->databasePath()).doc(QStringLiteral("companies/firmA/modular_tank/root/scratch/x")).set({{"v", 1}}));
    const QJsonObject get = op("doc.get", {{"path", QStringLiteral("companies/firmA/modular_tank/root/scratch/x")}});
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

// The outcome of a commit id lives in the server's file beside the commit's writes: after a
// SIGKILL the commit that landed is reported as landed, and sent again it is not applied twice.
// Ids are per account: another account reusing one learns nothing and spoils nothing.
TEST_F(RawServer, ACommitThatLandedBeforeAKillIsReportedAsLandedAndNeverAppliedTwice)
{
    const QString counterPath = QStringLiteral("companies/firmA/modular_tank/root/scratch/counter");
    Mutation bump;
    bump.path = ResourcePath::document(counterPath);
    bump.data = MapValue{{QStringLiteral("n"), FieldValue::increment(1)}};
    bump.mergeMask = std::vector<FieldPath>{FieldPath::fromDotted(QStringLiteral("n"))};
    const QJsonValue mutations = WireCodec::encodeMutations({bump});
    const auto commit = [&](RawBackendSocket &on, const QString &commitId) {
        return RawBackendSocket::errorCode(on.request(op("commit", {{"commitId", commitId}, {"mutations", mutations}})));
    };
    const auto status = [&](RawBackendSocket &on, const QString &commitId) {
        const auto reply = on.request(op("commit.status", {{"commitId", commitId}}));
        EXPECT_EQ(RawBackendSocket::errorCode(reply), QString());
        return reply && reply->value(QStringLiteral("committed")).toBool();
    };
    const auto counter = [&] {
        return value(DocumentStore::openUnchecked(server->databasePath()).doc(counterPath).get()).get(QStringLiteral("n")).toInteger();
    };
    const QString ada = memberToken(QStringLiteral("ada@example.com"));
    const QString eve = memberToken(QStringLiteral("eve@example.com"));
    {
        auto raw = connection();
        ASSERT_EQ(RawBackendSocket::errorCode(raw->request(op("token", {{"idToken", ada}}))), QString());
        ASSERT_EQ(commit(*raw, QStringLiteral("k1")), QString());
    }
    server->kill();
    ASSERT_TRUE(server->start()) << server->error().toStdString();

    auto adas = connection();
    ASSERT_EQ(RawBackendSocket::errorCode(adas->request(op("token", {{"idToken", ada}}))), QString());
    auto eves = connection();
    ASSERT_EQ(RawBackendSocket::errorCode(eves->request(op("token", {{"idToken", eve}}))), QString());

    EXPECT_TRUE(status(*adas, QStringLiteral("k1")));
    EXPECT_EQ(commit(*adas, QStringLiteral("k1")), QString());
    EXPECT_EQ(counter(), 1);

    // Eve asks about Ada's ids: nothing to learn, and her asking settles only her own.
    EXPECT_FALSE(status(*eves, QStringLiteral("k1")));
    EXPECT_FALSE(status(*eves, QStringLiteral("k2")));
    EXPECT_TRUE(status(*adas, QStringLiteral("k1")));
    EXPECT_EQ(commit(*adas, QStringLiteral("k2")), QString());
    EXPECT_TRUE(status(*adas, QStringLiteral("k2")));
    EXPECT_EQ(counter(), 2);
    // Her own k1 was settled as not committed when she asked: sending it now is refused.
    EXPECT_EQ(commit(*eves, QStringLiteral("k1")), QStringLiteral("failed-precondition"));
    EXPECT_EQ(commit(*eves, QStringLiteral("k3")), QString());
    EXPECT_EQ(counter(), 3);
}

// Every call names itself: one without an id, or with one no client makes, is refused before
// anything runs; the same id again is answered by the server's record of the first call.
TEST_F(RawServer, ACallCarriesAnIdOfItsOwn)
{
    auto raw = connection();
    ASSERT_EQ(RawBackendSocket::errorCode(raw->request(op("token", {{"idToken", memberToken(QStringLiteral("ada@example.com"))}}))), QString());
    const QString name = QStringLiteral("getBackEndTime");
    EXPECT_EQ(RawBackendSocket::errorCode(raw->request(op("call", {{"name", name}, {"data", WireCodec::encodeFields({})}}))),
              QStringLiteral("invalid-argument"));
    for (const QJsonValue &id : {QJsonValue(QString()), QJsonValue(QString(129, QLatin1Char('x'))), QJsonValue(7)}) {
        EXPECT_EQ(RawBackendSocket::errorCode(raw->request(op("call", {{"name", name}, {"callId", id}, {"data", WireCodec::encodeFields({})}}))),
                  QStringLiteral("invalid-argument"));
    }
    EXPECT_EQ(RawBackendSocket::errorCode(raw->request(op("call", {{"name", name}, {"callId", "c1"}, {"data", WireCodec::encodeFields({})}}))),
              QString());
}
