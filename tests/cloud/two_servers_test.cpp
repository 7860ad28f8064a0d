#include "tests/cloud/backend_testbed.h"

#include "tests/support/rollups_commit_hook.h"
#include "tests/support/test_support.h"

#include "cloud/documents/query.h"
#include "cloud/documents/query_snapshot.h"
#include "cloud/documents/write_batch.h"
#include "cloud/functions/trigger_registry.h"
#include "cloud/postgres/postgres_connection.h"
#include "cloud/postgres/postgres_document_engine.h"
#include "features/offers/domain/offer.h"
#include "features/reporting/backend/report_rollup_triggers.h"
#include "features/reporting/services/reporting_service.h"
#include "features/reporting/domain/reporting_period_resolver.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>
#include <vector>

using namespace cloud;
using namespace storetest;
using namespace backendtest;

namespace {

QString databaseOf(const QString &url)
{
    return url.section(QStringLiteral("dbname="), 1).section(QLatin1Char(' '), 0, 0);
}

// The ids a listener was shown, one list per snapshot.
class IdsRecorder {
public:
    explicit IdsRecorder(const Query &query)
    {
        registration = query.addSnapshotListener(
            [this](const QuerySnapshot &snapshot) {
                QStringList ids;
                for (const DocumentSnapshot &doc : snapshot.docs())
                    ids.append(doc.id());
                snapshots.push_back(ids);
            },
            [this](const BackEndException &e) { errors.append(e.code()); });
    }
    // The handle going away does not end a listener, and a push may still come after the test.
    ~IdsRecorder() { registration.remove(); }
    IdsRecorder(const IdsRecorder &) = delete;
    IdsRecorder &operator=(const IdsRecorder &) = delete;
    bool shows(const QStringList &ids)
    {
        return testsupport::waitUntil([&] { return !snapshots.empty() && snapshots.back() == ids; });
    }

    std::vector<QStringList> snapshots;
    QStringList errors;
    ListenerRegistration registration;
};

// Two korvaline-server processes on one PostgreSQL database: the first computer (a manager of
// firm A) is a client of the first server, every second computer of the other.
class TwoServers : public FirmFixture {
protected:
    // A second manager of firm A on the other server, with its handle on the same collections.
    FirmStore otherServersMember()
    {
        Client &other = connect();
        joinFirm(other, kCompany, QStringLiteral("other@example.com"), {{QStringLiteral("isManager"), true}});
        return FirmStore(other.documents(), kCompany, FirmStore::Area::Scratch);
    }

    PostgresConnection database() const { return PostgresConnection(server->databaseUrl(), QStringLiteral("documents")); }
};

TEST_P(TwoServers, AWriteThroughOneServerReachesTheListenersOfTheOther)
{
    FirmStore other = otherServersMember();
    IdsRecorder onSecond(other.collection(QStringLiteral("items")).orderBy(QStringLiteral("n")));
    IdsRecorder onFirst(db().collection(QStringLiteral("items")).orderBy(QStringLiteral("n")));
    ASSERT_TRUE(onSecond.shows({}));
    ASSERT_TRUE(onFirst.shows({}));

    succeed(db().doc(QStringLiteral("items/a")).set({{"n", 1}}));
    ASSERT_TRUE(onSecond.shows({QStringLiteral("a")}));
    succeed(other.doc(QStringLiteral("items/b")).set({{"n", 2}}));
    ASSERT_TRUE(onFirst.shows({QStringLiteral("a"), QStringLiteral("b")}));
    ASSERT_TRUE(onSecond.shows({QStringLiteral("a"), QStringLiteral("b")}));
    succeed(db().doc(QStringLiteral("items/a")).deleteDocument());
    ASSERT_TRUE(onSecond.shows({QStringLiteral("b")}));
    EXPECT_TRUE(onSecond.errors.isEmpty()) << onSecond.errors.join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(onFirst.errors.isEmpty()) << onFirst.errors.join(QLatin1Char(',')).toStdString();
}

TEST_P(TwoServers, AServerKilledMidBatchLeavesEachBatchWholeOrAbsentAndTheOtherServesOn)
{
    FirmStore other = otherServersMember();
    constexpr int kBatches = 40;
    constexpr int kWrites = 25;
    // Every batch is on its way to the first server before any is answered.
    std::vector<std::shared_ptr<WriteBatch>> batches;
    std::vector<QCoro::Task<void>> commits;
    for (int b = 0; b < kBatches; ++b) {
        batches.push_back(std::make_shared<WriteBatch>(db().batch()));
        for (int i = 0; i < kWrites; ++i)
            batches.back()->set(db().doc(QStringLiteral("stream/b%1-%2").arg(b).arg(i)), {{"batch", b}, {"i", i}});
        commits.push_back(batches.back()->commit());
    }
    const QString countPerBatch = QStringLiteral("SELECT split_part(substr(d.doc_id, 2), '-', 1)::int, count(*) FROM documents d"
                                                 " JOIN document_collections c ON c.id = d.coll WHERE c.path LIKE 'companies/firmA/stream/%' GROUP BY 1");
    PostgresConnection sql = database();
    const auto batchesStored = [&] {
        std::map<int, qint64> counts;
        const PostgresResult rows = sql.exec(countPerBatch);
        for (int r = 0; r < rows.rows(); ++r)
            counts[int(rows.integer(r, 0))] = rows.integer(r, 1);
        return counts;
    };
    ASSERT_TRUE(testsupport::waitUntil([&] { return !batchesStored().empty(); }));
    server->kill();

    for (const auto &[batchNo, count] : batchesStored())
        EXPECT_EQ(count, kWrites) << "batch " << batchNo;
    // The other server goes on reading, writing and telling its listeners.
    IdsRecorder listening(other.collection(QStringLiteral("after")));
    succeed(other.doc(QStringLiteral("after/x")).set({{"n", 1}}));
    ASSERT_TRUE(listening.shows({QStringLiteral("x")}));
    EXPECT_TRUE(value(other.doc(QStringLiteral("after/x")).get()).exists());

    // What the first server's computer was told: a batch answered done is all there; one cut
    // off with its server failed "unavailable" and is all there or not at all.
    std::set<int> done;
    for (int b = 0; b < kBatches; ++b) {
        const QString outcome = failure(std::move(commits[size_t(b)]));
        EXPECT_TRUE(outcome.isEmpty() || outcome == QLatin1String(codes::kUnavailable)) << outcome.toStdString();
        if (outcome.isEmpty())
            done.insert(b);
    }
    const std::map<int, qint64> stored = batchesStored();
    for (const int b : done)
        EXPECT_TRUE(stored.count(b)) << "batch " << b << " was answered done but is not stored";
    for (const auto &[batchNo, count] : stored)
        EXPECT_EQ(count, kWrites) << "batch " << batchNo;
}

TEST_P(TwoServers, ATriggerWhoseServerDiedRunsOnceOnTheOther)
{
    const QString request = QStringLiteral("companies/firmA/modular_tank/root/discount_requests/r1");
    const QString inbox = QStringLiteral("companies/firmA/users/%1/notification_inbox/discount_request_created_r1").arg(uid);
    {
        // A server that commits the request and dies in the middle of its trigger's run, holding
        // the run's lease.
        auto dying = std::make_shared<TriggerRegistry>();
        dying->setRetryPolicy(1, 1, 1);
        bool started = false;
        dying->registerTrigger(QStringLiteral("notifyDiscountRequest"), QStringLiteral("companies/{companyId}/{productId}/root/discount_requests/{id}"),
                               [&started](TriggerEvent) -> QCoro::Task<void> {
                                   started = true;
                                   throw std::runtime_error("the server died");
                                   co_return;
                               });
        DocumentStore doomed = DocumentStore::openUnchecked(
            std::make_unique<PostgresDocumentEngine>(server->databaseUrl(), IndexPlan::application(), QStringLiteral("server-that-died")), dying);
        succeed(doomed.doc(request).set({{"status", "pending"}, {"assignedManagerUserId", uid}, {"offerId", "O1"}, {"offerNumber", "O1"}}));
        ASSERT_TRUE(testsupport::waitUntil([&] { return started; }));
    }
    PostgresConnection sql = database();
    ASSERT_EQ(sql.exec(QStringLiteral("SELECT count(*) FROM trigger_outbox WHERE claimed_by = 'server-that-died'")).integer(0, 0), 1);
    EXPECT_FALSE(value(operatorStore().doc(inbox).get()).exists());

    // Its lease runs out (the time a dead server's lease lasts, passed at once).
    sql.exec(QStringLiteral("UPDATE trigger_outbox SET lease_until = 0 WHERE claimed_by = 'server-that-died'"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return sql.exec(QStringLiteral("SELECT count(*) FROM trigger_outbox")).integer(0, 0) == 0; }));
    EXPECT_TRUE(value(operatorStore().doc(inbox).get()).exists());
    const QuerySnapshot entries = value(operatorStore().collection(QStringLiteral("companies/firmA/users/%1/notification_inbox").arg(uid)).get());
    EXPECT_EQ(entries.docs().size(), 1u);
}

namespace {

cloud::MapValue offerOn(const QString &id, const QDateTime &date)
{
    features::offers::Offer offer;
    offer.id = id;
    offer.offerNumber = id;
    offer.customerTitle = QStringLiteral("Acme");
    offer.date = date;
    offer.aFull = 3;
    offer.bFull = 2;
    offer.hFull = 2;
    offer.volume = 15.1;
    offer.material = QStringLiteral("Galvaniz");
    offer.priceExclVat = 1000;
    offer.priceInclVat = 1200;
    return offer.toFirestore();
}

} // namespace

// Two servers rebuild firm A's rollups at once: the slow one read the records before a second
// offer came, the fast one after, and the fast one writes first. The slow one's older figures
// never go over the newer ones.
TEST_P(TwoServers, ARollupRebuiltFromOlderRecordsNeverGoesOverANewerOne)
{
    using features::reporting::ReportingPeriodResolver;
    using features::reporting::ReportingPeriodType;
    using features::reporting::ReportingService;
    const QString root = QStringLiteral("companies/firmA/modular_tank/root");
    const QDateTime day(QDate(2026, 3, 3), QTime(10, 0));
    const cloud::Timestamp instant = cloud::Timestamp::fromDateTime(day);
    const QStringList periods = {ReportingPeriodResolver::rollupDocumentId(ReportingPeriodResolver::resolve(instant, ReportingPeriodType::week)),
                                 ReportingPeriodResolver::rollupDocumentId(ReportingPeriodResolver::resolve(instant, ReportingPeriodType::month))};
    // Marks as the offers' trigger leaves them, numbered by how often they were made.
    const auto mark = [&](qint64 times) {
        MapValue marks;
        for (const QString &id : periods)
            marks[id] = times;
        succeed(operatorStore().doc(root + QStringLiteral("/report_rollup_queue/pending")).set({{QStringLiteral("periods"), Value(marks)}}));
    };
    succeed(operatorStore().doc(root + QStringLiteral("/offers/O1")).set(offerOn(QStringLiteral("O1"), day)));
    mark(1);

    DocumentStore fast = DocumentStore::openUnchecked(std::make_unique<PostgresDocumentEngine>(server->databaseUrl()));
    bool held = false;
    DocumentStore slow = DocumentStore::openUnchecked(std::make_unique<testsupport::RollupsCommitHookEngine>(std::make_unique<PostgresDocumentEngine>(server->databaseUrl()), [&] {
        // The slow server holds its results for the one offer; a second one comes, and the fast
        // server rebuilds from both.
        if (std::exchange(held, true))
            return;
        succeed(operatorStore().doc(root + QStringLiteral("/offers/O2")).set(offerOn(QStringLiteral("O2"), day)));
        mark(2);
        succeed(features::reporting::ReportRollupTriggers::rebuildMarked(fast, QStringLiteral("firmA"), QStringLiteral("modular_tank")));
    }));
    succeed(features::reporting::ReportRollupTriggers::rebuildMarked(slow, QStringLiteral("firmA"), QStringLiteral("modular_tank")));

    for (const QString &id : periods) {
        const DocumentSnapshot rollup = value(operatorStore().doc(root + QStringLiteral("/report_rollups/") + id).get());
        EXPECT_EQ(rollup.get(QStringLiteral("offersCount")), Value(2)) << id.toStdString();
    }
    EXPECT_FALSE(value(operatorStore().doc(root + QStringLiteral("/report_rollup_queue/pending")).get()).exists());
}

INSTANTIATE_TEST_SUITE_P(OnePostgres, TwoServers, ::testing::Values(BackendMode::TwoServersOnPostgres), modeName);

// The server connects as a role that owns its schema and nothing else, as the README has the
// administrator set it up, and serves the whole back end with it.
class LeastPrivilegedServer : public FirmFixture {
protected:
    QString postgresDatabase() override
    {
        testsupport::PostgresCluster &cluster = testsupport::PostgresCluster::shared();
        const QString url = cluster.createDatabase(QStringLiteral("least"));
        database_ = databaseOf(url);
        cluster.psql(database_, QStringLiteral("DO $$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'korvaline_server')"
                                               " THEN CREATE ROLE korvaline_server LOGIN; END IF; END $$;"
                                               "CREATE SCHEMA korvaline AUTHORIZATION korvaline_server;"
                                               "REVOKE ALL ON SCHEMA public FROM PUBLIC;"
                                               "REVOKE ALL ON DATABASE %1 FROM PUBLIC;"
                                               "GRANT CONNECT ON DATABASE %1 TO korvaline_server;")
                                    .arg(database_));
        return cluster.connectionString(database_, QStringLiteral("korvaline_server")) + QStringLiteral(" options='-c search_path=korvaline'");
    }

    QString database_;
};

TEST_P(LeastPrivilegedServer, ServesWithARoleThatOwnsOnlyItsSchema)
{
    succeed(db().doc(QStringLiteral("items/a")).set({{"n", 1}}));
    EXPECT_EQ(value(db().doc(QStringLiteral("items/a")).get()).get(QStringLiteral("n")), Value(1));
    testsupport::PostgresCluster &cluster = testsupport::PostgresCluster::shared();
    EXPECT_EQ(cluster.psql(database_, QStringLiteral("SELECT count(*) FROM pg_tables WHERE schemaname NOT IN ('korvaline', 'pg_catalog', 'information_schema')")),
              QStringLiteral("0"));
    EXPECT_EQ(cluster.psql(database_, QStringLiteral("SELECT count(*) FROM pg_tables WHERE schemaname = 'korvaline' AND tableowner <> 'korvaline_server'")),
              QStringLiteral("0"));
    EXPECT_EQ(cluster.psql(database_, QStringLiteral("SELECT rolsuper OR rolcreaterole OR rolcreatedb FROM pg_roles WHERE rolname = 'korvaline_server'")),
              QStringLiteral("f"));
}

INSTANTIATE_TEST_SUITE_P(OnePostgres, LeastPrivilegedServer, ::testing::Values(BackendMode::ServerOnPostgres), modeName);

// The connection string may carry a password: the server's log names the database without it.
TEST(ServerOnPostgresLog, TheListeningLineNamesTheDatabaseWithoutItsPassword)
{
#ifdef KORVALINE_SERVER_EXECUTABLE
    QTemporaryDir dir;
    testsupport::KorvalineServerProcess server(QStringLiteral(KORVALINE_SERVER_EXECUTABLE), dir.path());
    // The throwaway cluster trusts its socket, so the password is carried but never needed.
    server.usePostgres(testsupport::PostgresCluster::shared().createDatabase() + QStringLiteral(" password=hunter2-secret"),
                       dir.filePath(QStringLiteral("token.key")));
    ASSERT_TRUE(server.init()) << server.error().toStdString();
    ASSERT_TRUE(server.start()) << server.error().toStdString();
    server.kill();
    const QString log = QString::fromUtf8(server.output());
    EXPECT_TRUE(log.contains(QStringLiteral("password=***"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("hunter2"))) << log.toStdString();
#else
    GTEST_SKIP() << "this build has no korvaline-server";
#endif
}

} // namespace
