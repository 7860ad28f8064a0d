#include "cloud/functions/trigger_registry.h"
#include "store_test_support.h"

#include "cloud/documents/field_value.h"
#include "cloud/documents/local_document_backend.h"
#include "cloud/documents/sqlite_document_engine.h"
#include "tests/support/test_support.h"

#include <QCoroTimer>

#include <set>
#include <utility>

using namespace cloud;
using namespace storetest;

namespace {

using Handler = TriggerRegistry::Handler;

// Brace-initialised maps stay out of coroutines: GCC 12 cannot keep their arrays in the frame.
MapValue oneField(const char *key, Value value)
{
    MapValue map;
    map[QString::fromLatin1(key)] = std::move(value);
    return map;
}

// Triggers on the back end's own handle; who wrote what through an app's handle is shown by the
// announcement delivery, which depends on it.
class TriggerRegistryTest : public ::testing::Test {
protected:
    void SetUp() override { db.emplace(DocumentStore::openUnchecked(dir.filePath(QStringLiteral("store.db")), triggers)); }

    QTemporaryDir dir;
    std::shared_ptr<TriggerRegistry> triggers = std::make_shared<TriggerRegistry>();
    std::optional<DocumentStore> db;
};

TEST(TriggerPatternTest, MatchesSegmentBySegmentAndNamesTheWildcards)
{
    const QString pattern = QStringLiteral("companies/{companyId}/announcements/{id}");
    const auto params = TriggerRegistry::match(pattern, ResourcePath::document(QStringLiteral("companies/c1/announcements/a1")));
    ASSERT_TRUE(params.has_value());
    EXPECT_EQ(params->at(QStringLiteral("companyId")), QStringLiteral("c1"));
    EXPECT_EQ(params->at(QStringLiteral("id")), QStringLiteral("a1"));
    for (const char *path : {"companies/c1/orders/a1", "companies/c1/announcements/a1/reads/r1", "other/c1/announcements/a1"})
        EXPECT_FALSE(TriggerRegistry::match(pattern, ResourcePath::document(QString::fromLatin1(path)))) << path;
}

TEST_F(TriggerRegistryTest, RunsAfterTheCommitOnceForEachWriteOfAWatchedDocumentAndForRemovalsWhereAsked)
{
    std::vector<TriggerEvent> seen;
    bool ranInsideCommit = false;
    bool committing = false;
    triggers->registerTrigger(QStringLiteral("stamp"), QStringLiteral("notes/{id}"), [&](TriggerEvent event) -> QCoro::Task<void> {
        ranInsideCommit = ranInsideCommit || committing;
        seen.push_back(event);
        // The privileged store writes where no rule would let the writer.
        co_await event.store.doc(QString::fromLatin1("stamps/") + event.params.at(QString::fromLatin1("id"))).set(oneField("by", event.writtenBy));
    }, true);
    // A trigger that did not ask for removals sees the writes only.
    int writesSeen = 0;
    triggers->registerTrigger(QStringLiteral("writes"), QStringLiteral("notes/{id}"), [&](TriggerEvent event) -> QCoro::Task<void> {
        EXPECT_FALSE(event.deleted);
        ++writesSeen;
        co_return;
    });

    committing = true;
    succeed(db->doc(QStringLiteral("notes/n1")).set({{"text", "one"}}));
    committing = false;
    // The first run is under way before the second write: the two do not wait together.
    QCoro::waitFor(triggers->waitForIdle());
    succeed(db->doc(QStringLiteral("notes/n1")).set({{"text", "two"}}));
    succeed(db->doc(QStringLiteral("other/o1")).set({{"text", "x"}}));
    // Runs of one document that wait together fold into one: the removal waits its own turn.
    QCoro::waitFor(triggers->waitForIdle());
    succeed(db->doc(QStringLiteral("notes/n1")).deleteDocument());
    QCoro::waitFor(triggers->waitForIdle());

    EXPECT_FALSE(ranInsideCommit);
    ASSERT_EQ(seen.size(), 3u); // three writes of a watched document, the removal among them
    EXPECT_FALSE(seen[0].before.has_value());
    EXPECT_EQ(seen[0].after.at(QStringLiteral("text")).toString(), QStringLiteral("one"));
    EXPECT_FALSE(seen[0].deleted);
    EXPECT_EQ(seen[1].before->at(QStringLiteral("text")).toString(), QStringLiteral("one"));
    EXPECT_TRUE(seen[1].writtenBy.isEmpty());
    EXPECT_TRUE(seen[2].deleted);
    EXPECT_EQ(seen[2].before->at(QStringLiteral("text")).toString(), QStringLiteral("two"));
    EXPECT_TRUE(seen[2].after.empty());
    // Removing what is not there changes nothing and starts nothing.
    succeed(db->doc(QStringLiteral("notes/never")).deleteDocument());
    QCoro::waitFor(triggers->waitForIdle());
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(writesSeen, 2);
    EXPECT_TRUE(value(db->doc(QStringLiteral("stamps/n1")).get()).exists());
    EXPECT_EQ(triggers->pendingCount(), 0);
}

TEST_F(TriggerRegistryTest, WritesOfOneDocumentThatWaitTogetherAreOneRunThatSeesTheFirstBeforeAndTheLastAfter)
{
    std::vector<TriggerEvent> seen;
    triggers->registerTrigger(QStringLiteral("watch"), QStringLiteral("notes/{id}"), [&](TriggerEvent event) -> QCoro::Task<void> {
        seen.push_back(event);
        co_return;
    });
    // No turn of the event loop between the commits: every run is still waiting.
    for (int i = 1; i <= 500; ++i)
        succeed(db->doc(QStringLiteral("notes/a")).set(oneField("n", i)));
    succeed(db->doc(QStringLiteral("notes/b")).set(oneField("n", 1)));
    succeed(db->doc(QStringLiteral("notes/a")).set(oneField("n", 501)));
    EXPECT_EQ(triggers->pendingCount(), 2);
    QCoro::waitFor(triggers->waitForIdle());

    // In the order their first writes were queued; a's run carries its whole burst.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].path, QStringLiteral("notes/a"));
    EXPECT_FALSE(seen[0].before.has_value());
    EXPECT_EQ(seen[0].after.at(QStringLiteral("n")), Value(qint64(501)));
    EXPECT_EQ(seen[1].path, QStringLiteral("notes/b"));
    // Every outbox entry the run stood for is finished.
    EXPECT_TRUE(SqliteDocumentEngine(dir.filePath(QStringLiteral("store.db"))).pendingWork().empty());
}

TEST_F(TriggerRegistryTest, ABatchTriggerTakesTheRunsWaitingTogetherAtOnceAndAFailedBatchRetriesEachOfThem)
{
    triggers->setRetryPolicy(0, 0, 3);
    std::vector<std::vector<QString>> batches;
    bool failOnce = true;
    triggers->registerBatchTrigger(QStringLiteral("marks"), QStringLiteral("notes/{id}"), [&](std::vector<TriggerEvent> events) -> QCoro::Task<void> {
        std::vector<QString> ids;
        for (const TriggerEvent &event : events)
            ids.push_back(event.params.at(QStringLiteral("id")) + (event.deleted ? QStringLiteral("-") : QString::number(event.after.at(QStringLiteral("n")).toInteger())));
        batches.push_back(ids);
        if (std::exchange(failOnce, false))
            throw BackEndException(QStringLiteral("test"), QStringLiteral("unavailable"), QStringLiteral("once"));
        co_return;
    }, true);
    // No turn of the event loop between the commits: every run is still waiting. Each document's
    // writes still fold into one run.
    const int documents = TriggerRegistry::kMaxBatch + 20;
    for (int i = 0; i < documents; ++i)
        succeed(db->doc(QStringLiteral("notes/d%1").arg(i)).set(oneField("n", 1)));
    succeed(db->doc(QStringLiteral("notes/d0")).set(oneField("n", 2)));
    succeed(db->doc(QStringLiteral("notes/d1")).deleteDocument());
    EXPECT_EQ(triggers->pendingCount(), documents);
    QCoro::waitFor(triggers->waitForIdle());

    // The first batch failed whole, its runs came back and were taken again with the rest.
    ASSERT_GE(batches.size(), 3u);
    EXPECT_EQ(batches[0].size(), size_t(TriggerRegistry::kMaxBatch));
    EXPECT_EQ(batches[0][0], QStringLiteral("d02"));
    EXPECT_EQ(batches[0][1], QStringLiteral("d1-"));
    std::multiset<QString> finished;
    for (size_t b = 1; b < batches.size(); ++b) {
        EXPECT_LE(batches[b].size(), size_t(TriggerRegistry::kMaxBatch));
        finished.insert(batches[b].begin(), batches[b].end());
    }
    EXPECT_EQ(finished.size(), size_t(documents));
    EXPECT_EQ(std::set<QString>(finished.begin(), finished.end()).size(), size_t(documents));
    EXPECT_EQ(triggers->pendingCount(), 0);
    EXPECT_TRUE(SqliteDocumentEngine(dir.filePath(QStringLiteral("store.db"))).pendingWork().empty());
}

TEST_F(TriggerRegistryTest, ARetriedRunFoldsIntoALaterWriteOfItsDocumentAndFinishesBothEntries)
{
    triggers->setRetryPolicy(0, 0, 3);
    QStringList ran;
    bool folded = false;
    triggers->registerTrigger(QStringLiteral("flaky"), QStringLiteral("notes/{id}"), [&](TriggerEvent event) -> QCoro::Task<void> {
        const QString id = event.params.at(QStringLiteral("id"));
        ran << id + QString::number(event.after.at(QStringLiteral("n")).toInteger());
        if (id == QStringLiteral("z")) {
            // Holds the queue until the failed run of a is back and has met a's later write
            // waiting behind this one: three runs become two.
            for (int turns = 0; triggers->pendingCount() > 2 && turns < 10000; ++turns) {
                QTimer timer;
                timer.setSingleShot(true);
                timer.start(1);
                co_await timer;
            }
            folded = triggers->pendingCount() == 2;
        } else if (ran.size() == 1) {
            co_await event.store.doc(QStringLiteral("notes/a")).set(oneField("n", 2));
            throw BackEndException(QStringLiteral("test"), QStringLiteral("unavailable"), QStringLiteral("once"));
        }
    });
    succeed(db->doc(QStringLiteral("notes/a")).set(oneField("n", 1)));
    succeed(db->doc(QStringLiteral("notes/z")).set(oneField("n", 1)));
    QCoro::waitFor(triggers->waitForIdle());
    EXPECT_TRUE(folded);
    // The retry and the later write ran once, on the latest state.
    EXPECT_EQ(ran, (QStringList{QStringLiteral("a1"), QStringLiteral("z1"), QStringLiteral("a2")}));
    EXPECT_EQ(triggers->pendingCount(), 0);
    EXPECT_TRUE(SqliteDocumentEngine(dir.filePath(QStringLiteral("store.db"))).pendingWork().empty());
}

TEST_F(TriggerRegistryTest, AFailingRunIsRetriedTheCommitStandsAndRunsOfOneTriggerNeverOverlap)
{
    // Retries without waiting, two attempts per start.
    triggers->setRetryPolicy(0, 0, 2);
    int running = 0;
    int overlaps = 0;
    int runs = 0;
    triggers->registerTrigger(QStringLiteral("slow"), QStringLiteral("notes/{id}"), [&](TriggerEvent) -> QCoro::Task<void> {
        ++runs;
        overlaps += running;
        ++running;
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(0);
        co_await timer;
        --running;
        throw BackEndException(QStringLiteral("test"), QStringLiteral("internal"), QStringLiteral("boom"));
    });
    succeed(db->doc(QStringLiteral("notes/a")).set({{"n", 1}}));
    succeed(db->doc(QStringLiteral("notes/b")).set({{"n", 2}}));
    QCoro::waitFor(triggers->waitForIdle());
    EXPECT_EQ(runs, 4);
    EXPECT_EQ(overlaps, 0);
    EXPECT_TRUE(value(db->doc(QStringLiteral("notes/a")).get()).exists());
    // Given up for this start, not forgotten: both wait in the outbox for the next one.
    EXPECT_EQ(SqliteDocumentEngine(dir.filePath(QStringLiteral("store.db"))).pendingWork().size(), 2u);
}

TEST_F(TriggerRegistryTest, ARunThatThrowsOnceIsRetriedAndItsEffectAppearsOnce)
{
    triggers->setRetryPolicy(0, 0, 3);
    int runs = 0;
    triggers->registerTrigger(QStringLiteral("flaky"), QStringLiteral("notes/{id}"), [&](TriggerEvent event) -> QCoro::Task<void> {
        ++runs;
        // The effect lands before the failure, as when a run dies halfway: the rerun finds it.
        const QString receipt = QString::fromLatin1("receipts/") + event.params.at(QString::fromLatin1("id"));
        const DocumentSnapshot existing = co_await event.store.doc(receipt).get();
        if (!existing.exists())
            co_await event.store.doc(receipt).set(oneField("count", FieldValue::increment(1)));
        if (runs == 1)
            throw BackEndException(QStringLiteral("test"), QStringLiteral("unavailable"), QStringLiteral("once"));
    });
    succeed(db->doc(QStringLiteral("notes/a")).set({{"n", 1}}));
    QCoro::waitFor(triggers->waitForIdle());
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(value(db->doc(QStringLiteral("receipts/a")).get()).get(QStringLiteral("count")), Value(qint64(1)));
    EXPECT_TRUE(SqliteDocumentEngine(dir.filePath(QStringLiteral("store.db"))).pendingWork().empty());
}

TEST_F(TriggerRegistryTest, RunsLeftInTheOutboxByAStoppedProcessRunWhenTheStoreIsSwept)
{
    const QString file = dir.filePath(QStringLiteral("crashed.db"));
    const Handler stamp = [](TriggerEvent event) -> QCoro::Task<void> {
        co_await event.store.doc(QString::fromLatin1("stamps/") + event.params.at(QString::fromLatin1("id"))).set(oneField("by", event.writtenBy));
    };
    {
        // What a commit that stood leaves when its process dies before the run starts.
        SqliteDocumentEngine engine(file);
        Mutation note;
        note.path = ResourcePath::document(QStringLiteral("notes/n1"));
        note.data = oneField("text", Value(QStringLiteral("one")));
        engine.commit({note}, QStringLiteral("ada"), [](DocumentEngine::CommitView &view) {
            DocumentEngine::OutboxEntry entry;
            entry.trigger = QStringLiteral("stamp");
            entry.path = view.writes().front().path;
            entry.after = view.writes().front().after->fields;
            entry.writtenBy = QStringLiteral("ada");
            view.enqueue(entry);
        });
    }
    ASSERT_EQ(SqliteDocumentEngine(file).pendingWork().size(), 1u);

    // The next start sweeps; the trigger may even be registered after the sweep.
    auto after = std::make_shared<TriggerRegistry>();
    auto store = std::make_shared<LocalDocumentBackend>(std::make_unique<SqliteDocumentEngine>(file), nullptr, after);
    after->sweep(store);
    EXPECT_EQ(after->pendingCount(), 0);
    after->registerTrigger(QStringLiteral("stamp"), QStringLiteral("notes/{id}"), stamp);
    // The outbox empties: the condition tests wait for where the registry is out of reach.
    ASSERT_TRUE(testsupport::waitUntil([&] { return store->engine().pendingWork().empty(); }));
    EXPECT_EQ(after->pendingCount(), 0);
    EXPECT_EQ(value(DocumentStore(store).doc(QStringLiteral("stamps/n1")).get()).get(QStringLiteral("by")), Value(QStringLiteral("ada")));
}

TEST_F(TriggerRegistryTest, ATriggersOwnWritesStartTheTriggersTheyMatch)
{
    int chained = 0;
    triggers->registerTrigger(QStringLiteral("first"), QStringLiteral("notes/{id}"), [](TriggerEvent event) -> QCoro::Task<void> {
        co_await event.store.doc(QString::fromLatin1("echoes/") + event.params.at(QString::fromLatin1("id"))).set(oneField("n", 1));
    });
    triggers->registerTrigger(QStringLiteral("second"), QStringLiteral("echoes/{id}"), [&](TriggerEvent event) -> QCoro::Task<void> {
        EXPECT_TRUE(event.writtenBy.isEmpty());
        ++chained;
        co_return;
    });
    succeed(db->doc(QStringLiteral("notes/a")).set({{"n", 1}}));
    QCoro::waitFor(triggers->waitForIdle());
    EXPECT_EQ(chained, 1);
}

} // namespace

namespace {

TEST_F(TriggerRegistryTest, AStartTaskRunsOncePerSweptStoreWhetherRegisteredBeforeOrAfterTheSweep)
{
    const QString file = dir.filePath(QStringLiteral("started.db"));
    auto registry = std::make_shared<TriggerRegistry>();
    QStringList ran;
    registry->registerStartTask(QStringLiteral("early"), [&ran](DocumentStore store) -> QCoro::Task<void> {
        ran << QStringLiteral("early");
        // Its writes start triggers as every privileged write does.
        QCoro::Task<> writing = store.doc(QStringLiteral("notes/from-start")).set(oneField("n", 1));
        co_await writing;
    });
    int triggered = 0;
    registry->registerTrigger(QStringLiteral("count"), QStringLiteral("notes/{id}"), [&triggered](TriggerEvent) -> QCoro::Task<void> {
        ++triggered;
        co_return;
    });
    auto store = std::make_shared<LocalDocumentBackend>(std::make_unique<SqliteDocumentEngine>(file), nullptr, registry);
    registry->sweep(store);
    QCoro::waitFor(registry->waitForIdle());
    EXPECT_EQ(ran, QStringList{QStringLiteral("early")});
    EXPECT_EQ(triggered, 1);

    // One registered after the sweep runs on the store swept already; a failure is only logged.
    registry->registerStartTask(QStringLiteral("late"), [&ran](DocumentStore) -> QCoro::Task<void> {
        ran << QStringLiteral("late");
        throw BackEndException(QStringLiteral("test"), QStringLiteral("unavailable"), QStringLiteral("down"));
        co_return;
    });
    ASSERT_TRUE(testsupport::waitUntil([&] { return ran.size() == 2; }));
    QCoro::waitFor(registry->waitForIdle());
    EXPECT_EQ(ran, (QStringList{QStringLiteral("early"), QStringLiteral("late")}));

    // Sweeping the same store again (a later registration, a second app) starts neither again.
    registry->sweep(store);
    QCoro::waitFor(registry->waitForIdle());
    EXPECT_EQ(ran.size(), 2);
    EXPECT_EQ(registry->pendingCount(), 0);
}

} // namespace

// A host of a store that leases its runs looks at the outbox again and again while it runs; a
// run given up for this start stays given up until the next one.
TEST_F(TriggerRegistryTest, ARunGivenUpForThisStartIsNotRetriedByALaterLookAtTheOutbox)
{
    const QString file = dir.filePath(QStringLiteral("parked.db"));
    {
        SqliteDocumentEngine engine(file);
        Mutation note;
        note.path = ResourcePath::document(QStringLiteral("notes/n1"));
        note.data = oneField("text", Value(QStringLiteral("one")));
        engine.commit({note}, QStringLiteral("ada"), [](DocumentEngine::CommitView &view) {
            DocumentEngine::OutboxEntry entry;
            entry.trigger = QStringLiteral("failing");
            entry.path = view.writes().front().path;
            entry.after = view.writes().front().after->fields;
            view.enqueue(entry);
        });
    }
    auto registry = std::make_shared<TriggerRegistry>();
    registry->setRetryPolicy(0, 0, 1);
    int runs = 0;
    registry->registerTrigger(QStringLiteral("failing"), QStringLiteral("notes/{id}"), [&](TriggerEvent) -> QCoro::Task<void> {
        ++runs;
        throw BackEndException(QStringLiteral("test"), QStringLiteral("internal"), QStringLiteral("boom"));
        co_return;
    });
    auto store = std::make_shared<LocalDocumentBackend>(std::make_unique<SqliteDocumentEngine>(file), nullptr, registry);
    registry->sweep(store);
    QCoro::waitFor(registry->waitForIdle());
    ASSERT_EQ(runs, 1);
    registry->sweepAgain();
    EXPECT_EQ(registry->pendingCount(), 0);
    QCoro::waitFor(registry->waitForIdle());
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(store->engine().pendingWork().size(), 1u);
}
