// korvaline-server when what it stands on goes away for a while: its PostgreSQL database
// restarting under signed-in writers, and a log reader that stops reading. Either is an outage
// to wait out, never a reason to stop, to stall every client or to sign anyone out.
#include "tests/cloud/backend_testbed.h"
#include "tests/support/scratch_area.h"
#include "tests/cloud/commit_campaign.h"
#include "tests/support/cutting_proxy.h"
#include "tests/support/raw_backend_socket.h"

#include "cloud/remote/backend_connection.h"
#include "cloud/remote/wire_protocol.h"

#include <QRegularExpression>

#include <fcntl.h>
#include <unistd.h>

using namespace cloud;
using namespace backendtest;
using storetest::failure;
using storetest::succeed;
using storetest::value;
using testsupport::CuttingProxy;
using testsupport::RawBackendSocket;

namespace {

const QString kFirm = QStringLiteral("firmA");

// Every line the server wrote is one of its event lines, Qt's and the back end's own messages
// included.
void expectOnlyEventLines(const QByteArray &log)
{
    static const QRegularExpression eventLine(QStringLiteral("^korvaline-server time=\\S+ event=[a-z-]+( |$)"));
    for (const QByteArray &line : log.split('\n')) {
        if (!line.isEmpty()) {
            EXPECT_TRUE(eventLine.match(QString::fromUtf8(line)).hasMatch()) << line.toStdString();
        }
    }
}

class DatabaseOutage : public BackendFixture {
protected:
    void SetUp() override
    {
        BackendFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(server && onPostgres()) << "the outage tests need a server on PostgreSQL";
    }

    // Documents of the test's choosing: the scratch collection, on the server built with it.
    bool usesScratchArea() const override { return true; }
    QString itemsPath() const { return testsupport::scratchCollection(kFirm, QStringLiteral("modular_tank")); }
    CollectionReference items(Client &on) { return on.documents().collection(itemsPath()); }

    // The connection the server numbered for the sign-in of `uid`, from its log.
    QString connectionOf(const QString &uid) const
    {
        static const QRegularExpression signedIn(QStringLiteral("event=signed-in conn=(\\d+) uid=(\\S+)"));
        QString found;
        for (auto it = signedIn.globalMatch(QString::fromUtf8(server->output())); it.hasNext();) {
            const auto match = it.next();
            if (match.captured(2) == uid)
                found = match.captured(1);
        }
        return found;
    }

    // Writes `id` until it is saved; every failure on the way is kept in `failures`.
    bool writeUntilSaved(Client &on, const QString &id, QStringList &failures)
    {
        return testsupport::waitUntil([&] {
            const QString code = failure(items(on).doc(id).set({{"n", 1}}));
            if (!code.isEmpty())
                failures << code;
            return code.isEmpty();
        });
    }
};

} // namespace

// PostgreSQL restarts (every session ended at once) while three members
// are signed in: one keeps writing on its line, one has its line cut during the outage and so
// signs its new line in while the accounts cannot be read, one sits idle so that only the
// server's ping looks at its sign-in. The server lives through it and says "unavailable",
// nobody is refused or signed out, and each writes again on the same sign-in once the database
// is back; the listener of the first hears the others' writes after the outage.
TEST_P(DatabaseOutage, APostgresRestartIsOnlyAnOutageForSignedInWriters)
{
    Client &ada = client();
    const QString adaUid = joinFirm(ada, kFirm, QStringLiteral("ada@example.com"), {{"isManager", true}});
    CuttingProxy proxy(quint16(server->port()));
    routeClientsThrough(proxy.port());
    Client &bea = connect();
    const QString beaUid = joinFirm(bea, kFirm, QStringLiteral("bea@example.com"), {{"isManager", true}});
    Client &cyd = connect();
    const QString cydUid = joinFirm(cyd, kFirm, QStringLiteral("cyd@example.com"), {{"isManager", true}});
    succeed(items(ada).doc("ada-0").set({{"n", 0}}));
    succeed(items(bea).doc("bea-0").set({{"n", 0}}));
    // A query on a field the index plan leaves out: the back end's own diagnostic, which the
    // server's log must carry as an event line too. The scratch collection is indexed whole, so
    // the query goes to the firm's settings, whose plan names none of their fields.
    const CollectionReference settings =
        ada.documents().collection(QStringLiteral("companies/%1/modular_tank/root/organization_settings").arg(kFirm));
    succeed(settings.doc("global").set({{"kdvRate", 20}}, SetOptions::merge()));
    const QuerySnapshot rated = value(settings.whereEqualTo("kdvRate", 20).get());
    ASSERT_EQ(rated.docs().size(), 1u);
    EXPECT_EQ(rated.docs().front().id(), QStringLiteral("global"));

    QStringList heard;
    QStringList listenerErrors;
    ListenerRegistration listening = items(ada).addSnapshotListener(
        [&](const QuerySnapshot &snapshot) {
            heard.clear();
            for (const DocumentSnapshot &doc : snapshot.docs())
                heard << doc.id();
        },
        [&](const BackEndException &e) { listenerErrors << e.code(); });
    ASSERT_TRUE(testsupport::waitUntil([&] { return heard.contains(QStringLiteral("bea-0")); }));
    const QString idle = connectionOf(cydUid);
    ASSERT_FALSE(idle.isEmpty()) << server->output().toStdString();

    testsupport::PostgresCluster &database = testsupport::PostgresCluster::shared();
    // Stopped as an operator or a package upgrade restarts it: every session is ended at once.
    // (A crash of the tests' cluster, which skips flushing its log, would lose the last
    // commits, which is not the outage under test.)
    database.stop();

    QStringList failures;
    failures << failure(items(ada).doc("ada-1").set({{"n", 1}}));
    failures << failure(items(ada).doc("ada-0").get());
    // Bea's line is cut as she writes; her application makes a new one at once, whose sign-in
    // the server cannot check now.
    const int linesBefore = proxy.linesOpened();
    proxy.arm(CuttingProxy::Cut::OnClientSend);
    failures << failure(items(bea).doc("bea-1").set({{"n", 1}}));
    ASSERT_TRUE(testsupport::waitUntil([&] { return proxy.linesOpened() > linesBefore; }));
    failures << failure(items(bea).doc("bea-1").set({{"n", 1}}));
    // Cyd's sign-in is looked at by the ping alone, which finds the accounts away.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        return server->output().contains(QStringLiteral("event=session-check-failed conn=%1 ").arg(idle).toUtf8()) || !server->running();
    }));
    ASSERT_TRUE(server->running()) << server->output().toStdString();
    for (const QString &code : failures)
        EXPECT_EQ(code, QStringLiteral("unavailable"));

    database.start();
    failures.clear();
    ASSERT_TRUE(writeUntilSaved(ada, QStringLiteral("ada-2"), failures));
    ASSERT_TRUE(writeUntilSaved(bea, QStringLiteral("bea-2"), failures));
    ASSERT_TRUE(writeUntilSaved(cyd, QStringLiteral("cyd-2"), failures));
    for (const QString &code : failures)
        EXPECT_EQ(code, QStringLiteral("unavailable"));
    EXPECT_TRUE(testsupport::waitUntil([&] { return heard.contains(QStringLiteral("bea-2")) && heard.contains(QStringLiteral("cyd-2")); }))
        << heard.join(',').toStdString();
    EXPECT_TRUE(listenerErrors.isEmpty()) << listenerErrors.join(',').toStdString();

    // Still the same sign-ins: nobody was signed out on the way.
    EXPECT_EQ(ada.auth().currentUser()->uid, adaUid);
    ASSERT_TRUE(bea.auth().currentUser());
    EXPECT_EQ(bea.auth().currentUser()->uid, beaUid);
    EXPECT_EQ(cyd.auth().currentUser()->uid, cydUid);
    EXPECT_TRUE(server->running());
    // The operator reads of the outage once each way, not once a request.
    EXPECT_TRUE(testsupport::waitUntil([&] { return server->output().contains("event=change-feed-restored"); }));
    const QByteArray log = server->output();
    EXPECT_EQ(log.count("event=change-feed-failed"), 1);
    EXPECT_FALSE(log.contains("code=permission-denied")) << log.toStdString();
    EXPECT_FALSE(log.contains("code=unauthenticated")) << log.toStdString();
    EXPECT_FALSE(log.contains("event=session-ended")) << log.toStdString();
    EXPECT_TRUE(log.contains("event=diagnostic level=debug message=\"The index plan")) << log.toStdString();
    expectOnlyEventLines(log);
    listening.remove();
}

// The commit campaign (three computers incrementing one counter, lines cut mid-commit) while
// PostgreSQL restarts again and again instead of the server: every writer is told "unavailable"
// while the database is away, nobody is told a refusal, nothing acknowledged is lost and nothing
// is applied twice, and each writer finishes on its first sign-in.
TEST_P(DatabaseOutage, PostgresRestartsUnderTheCommitCampaignRefuseNobodyAndLoseNothing)
{
    const int restarts = campaignRounds();
    const int ackedPerWriter = 4 * restarts + 6;
    CuttingProxy proxy(quint16(server->port()));
    CommitCampaign campaign(3, ackedPerWriter, QStringLiteral("wss://127.0.0.1:%1").arg(proxy.port()), server->fingerprint(), kFirm,
                            QString::fromLatin1(kPassword), [&](const QString &email) { joinFirm(connect(), kFirm, email, {{"isManager", true}}); });
    ASSERT_TRUE(testsupport::waitUntil([&] { return campaign.allWriting(); }));
    testsupport::PostgresCluster &database = testsupport::PostgresCluster::shared();
    int restarted = 0;
    int cuts = 0;
    for (int round = 0; round < restarts && !campaign.allFinished(); ++round) {
        cuts += proxy.cuts();
        proxy.arm(round % 2 == 0 ? CuttingProxy::Cut::OnServerReply : CuttingProxy::Cut::OnClientSend);
        qsizetype before = campaign.totalLines();
        ASSERT_TRUE(testsupport::waitUntil([&] { return campaign.totalLines() >= before + 6 || campaign.allFinished(); })) << campaign.report();
        database.stop();
        // The writers meet the outage before the database comes back.
        before = campaign.totalLines();
        ASSERT_TRUE(testsupport::waitUntil([&] { return campaign.totalLines() >= before + 3 || campaign.allFinished(); })) << campaign.report();
        database.start();
        ++restarted;
    }
    cuts += proxy.cuts();
    proxy.arm(CuttingProxy::Cut::Never);
    ASSERT_TRUE(testsupport::waitUntil([&] { return campaign.allFinished(); })) << campaign.report();

    const CommitCampaign::Outcome outcome = campaign.tally(value(operatorStore().collection(itemsPath()).get()));
    printCampaign("postgres-restarts", restarted, cuts, outcome);
    EXPECT_GE(restarted, 1);
    EXPECT_TRUE(server->running());
    EXPECT_EQ(outcome.acked.size(), qsizetype(campaign.writers().size()) * ackedPerWriter);
    EXPECT_EQ(outcome.failuresWith("permission-denied"), 0);
    EXPECT_EQ(outcome.failuresWith("unauthenticated"), 0);
    EXPECT_EQ(outcome.ackedLost, 0);
    EXPECT_EQ(outcome.doubleApplied, 0);
    EXPECT_FALSE(server->output().contains("event=session-ended"));
}

INSTANTIATE_TEST_SUITE_P(Modes, DatabaseOutage, ::testing::Values(BackendMode::ServerOnPostgres), modeName);

namespace {

// A real server whose output goes into a pipe the test holds, kept as small as the system
// allows, so that a reader who stops reading is felt at once.
class UnreadLog : public ::testing::Test {
protected:
    void SetUp() override
    {
#ifdef KORVALINE_SERVER_EXECUTABLE
        ASSERT_EQ(::pipe2(pipe_, O_CLOEXEC), 0);
        ::fcntl(pipe_[0], F_SETPIPE_SZ, 4096);
        server.emplace(QStringLiteral(KORVALINE_SERVER_EXECUTABLE), dir.path());
        ASSERT_TRUE(server->init()) << server->error().toStdString();
        ASSERT_TRUE(server->startWritingInto(pipe_[1], pipe_[0])) << server->error().toStdString();
        ::close(std::exchange(pipe_[1], -1));
#else
        GTEST_SKIP() << "this build has no korvaline-server";
#endif
    }

    void TearDown() override
    {
        if (server)
            server->kill();
        for (int fd : pipe_) {
            if (fd >= 0)
                ::close(fd);
        }
    }

    // Reads what the pipe holds now.
    QByteArray readPipe()
    {
        QByteArray out;
        char buffer[65536];
        for (ssize_t n; (n = ::read(pipe_[0], buffer, sizeof buffer)) > 0;)
            out.append(buffer, n);
        return out;
    }

    // Sends `count` frames that are no request at all; each is answered (with an error) and
    // logged ("event=bad-request") at once, without waiting its turn. Whether all were answered.
    static bool badRequests(RawBackendSocket &socket, int count)
    {
        const qsizetype before = socket.receivedCount();
        for (int i = 0; i < count; ++i)
            socket.sendText(QStringLiteral("[]"));
        return testsupport::waitUntil([&] { return socket.receivedCount() >= before + count || socket.closed(); }) && !socket.closed();
    }

    QTemporaryDir dir;
    std::optional<testsupport::KorvalineServerProcess> server;
    int pipe_[2] = {-1, -1};
};

} // namespace

// Nobody reads the server's output any more: the pipe fills, and the server goes on answering
// every connection, old and new, dropping log lines instead of waiting. Once the reader comes
// back it learns how many it missed, and every line it reads is an event line.
TEST_F(UnreadLog, AServerWhoseLogIsNotReadKeepsAnsweringAndCountsWhatItDropped)
{
    RawBackendSocket first;
    ASSERT_TRUE(first.open(server->url(), server->fingerprint()));
    // Enough log lines to fill the pipe and the server's own queue behind it twice over. Lines
    // are dropped (counted below) only once the queue is full, that is with its writer stuck on
    // the pipe; nothing reads the pipe until the end, so it stays stuck for all that follows.
    ASSERT_TRUE(badRequests(first, 16000));

    RawBackendSocket second;
    ASSERT_TRUE(second.open(server->url(), server->fingerprint()));
    EXPECT_EQ(RawBackendSocket::errorCode(second.request({{"op", QString::fromLatin1(wire::kOpHello)}, {"version", wire::kProtocolVersion}})),
              QString());
    ASSERT_TRUE(badRequests(first, 10));

    QByteArray log = server->output();
    ASSERT_TRUE(testsupport::waitUntil([&] {
        log += readPipe();
        return log.contains("event=log-lines-dropped") || !server->running();
    })) << "no count of the dropped lines";
    static const QRegularExpression dropped(QStringLiteral("event=log-lines-dropped count=(\\d+)"));
    const auto match = dropped.match(QString::fromUtf8(log));
    ASSERT_TRUE(match.hasMatch());
    EXPECT_GT(match.captured(1).toLongLong(), 0);
    expectOnlyEventLines(log);
}
