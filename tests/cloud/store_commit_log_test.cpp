// What the store keeps beside the documents for exactly-once commits and at-least-once triggers:
// the outcome of each client's commit id and the outbox of trigger runs, both written in the
// commit's own transaction and both still there when the file is opened again.
#include "store_test_support.h"
#include "tests/support/commit_group_contract.h"

#include "cloud/accounts/backend_clock.h"
#include "cloud/documents/field_value.h"
#include "cloud/documents/sqlite_document_engine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace cloud;

namespace {

using testsupport::incrementN;

class StoreCommitLogTest : public ::testing::Test {
protected:
    QString file() const { return dir.filePath(QStringLiteral("store.db")); }
    qint64 counter(SqliteDocumentEngine &engine)
    {
        std::optional<StoredDocument> doc;
        engine.read([&](DocumentEngine::Reader &reader) { doc = reader.get(ResourcePath::document(QStringLiteral("c/counter"))); });
        return doc ? doc->fields.at(QStringLiteral("n")).toInteger() : 0;
    }
    QString failureOf(const std::function<void()> &work)
    {
        try {
            work();
        } catch (const BackEndException &e) {
            return e.code();
        }
        return {};
    }

    static QString failureOfPtr(const std::exception_ptr &failure)
    {
        if (!failure)
            return {};
        try {
            std::rethrow_exception(failure);
        } catch (const BackEndException &e) {
            return e.code();
        } catch (...) {
            return QStringLiteral("(not a back end failure)");
        }
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(StoreCommitLogTest, ACommitIdLandsOnceForItsAccountAcrossAReopenAndIsSettledFromTheFile)
{
    const std::vector<Mutation> bump{incrementN(QStringLiteral("c/counter"))};
    {
        SqliteDocumentEngine engine(file());
        EXPECT_TRUE(engine.commit(bump, QStringLiteral("ada"), {}, QStringLiteral("k1")).applied);
        EXPECT_FALSE(engine.commit(bump, QStringLiteral("ada"), {}, QStringLiteral("k1")).applied);
    }
    // As after a restart of the server: the file alone remembers.
    SqliteDocumentEngine engine(file());
    EXPECT_FALSE(engine.commit(bump, QStringLiteral("ada"), {}, QStringLiteral("k1")).applied);
    EXPECT_EQ(counter(engine), 1);
    EXPECT_TRUE(engine.settleCommit(QStringLiteral("ada"), QStringLiteral("k1")));

    // Ids are per account: another account's k1 is its own, asked about and settled apart.
    EXPECT_FALSE(engine.settleCommit(QStringLiteral("eve"), QStringLiteral("k1")));
    EXPECT_TRUE(engine.settleCommit(QStringLiteral("ada"), QStringLiteral("k1")));
    // Eve's settling of an id Ada has not sent yet spoils nothing of Ada's.
    EXPECT_FALSE(engine.settleCommit(QStringLiteral("eve"), QStringLiteral("k2")));
    EXPECT_TRUE(engine.commit(bump, QStringLiteral("ada"), {}, QStringLiteral("k2")).applied);

    // Settled as not committed: the same id arriving late is refused and writes nothing.
    EXPECT_FALSE(engine.settleCommit(QStringLiteral("ada"), QStringLiteral("k3")));
    EXPECT_EQ(failureOf([&] { engine.commit(bump, QStringLiteral("ada"), {}, QStringLiteral("k3")); }), QStringLiteral("failed-precondition"));
    EXPECT_FALSE(engine.settleCommit(QStringLiteral("ada"), QStringLiteral("k3")));
    EXPECT_EQ(counter(engine), 2);

    // A commit the guard refuses leaves no record: asked later, it did not land.
    EXPECT_EQ(failureOf([&] {
                  engine.commit(bump, QStringLiteral("ada"), [](DocumentEngine::CommitView &) {
                      throw BackEndException(QStringLiteral("test"), QStringLiteral("permission-denied"), QStringLiteral("no"));
                  }, QStringLiteral("k4"));
              }),
              QStringLiteral("permission-denied"));
    EXPECT_FALSE(engine.settleCommit(QStringLiteral("ada"), QStringLiteral("k4")));
    EXPECT_EQ(counter(engine), 2);
}

TEST_F(StoreCommitLogTest, RecordsOlderThanTheirKeepingTimeArePruned)
{
    qint64 now = 1'700'000'000'000;
    BackendClock::set([&] { return now; });
    const std::vector<Mutation> bump{incrementN(QStringLiteral("c/counter"))};
    {
        SqliteDocumentEngine engine(file());
        engine.commit(bump, QStringLiteral("ada"), {}, QStringLiteral("old"));
    }
    now += SqliteDocumentEngine::kCommitRecordKeepMs - 1;
    {
        SqliteDocumentEngine engine(file());
        engine.commit(bump, QStringLiteral("ada"), {}, QStringLiteral("recent"));
        EXPECT_TRUE(engine.settleCommit(QStringLiteral("ada"), QStringLiteral("old")));
    }
    now += 2;
    SqliteDocumentEngine engine(file());
    engine.commit(bump, QStringLiteral("ada"), {}, QStringLiteral("newest"));
    BackendClock::set({});
    EXPECT_FALSE(engine.settleCommit(QStringLiteral("ada"), QStringLiteral("old")));
    EXPECT_TRUE(engine.settleCommit(QStringLiteral("ada"), QStringLiteral("recent")));
}

TEST_F(StoreCommitLogTest, TheOutboxHoldsWhatACommitThatStoodEnqueuedUntilItIsFinished)
{
    const auto enqueueing = [](const QString &trigger, bool refuse) {
        return [trigger, refuse](DocumentEngine::CommitView &view) {
            DocumentEngine::OutboxEntry entry;
            entry.trigger = trigger;
            entry.path = view.writes().front().path;
            entry.after = view.writes().front().after->fields;
            entry.createdBy = QStringLiteral("ada");
            entry.writtenBy = QStringLiteral("ada");
            view.enqueue(entry);
            if (refuse)
                throw BackEndException(QStringLiteral("test"), QStringLiteral("permission-denied"), QStringLiteral("no"));
        };
    };
    std::vector<qint64> ids;
    {
        SqliteDocumentEngine engine(file());
        EXPECT_EQ(failureOf([&] { engine.commit({incrementN(QStringLiteral("c/a"))}, QStringLiteral("ada"), enqueueing(QStringLiteral("refused"), true)); }),
                  QStringLiteral("permission-denied"));
        for (const char *name : {"first", "second"}) {
            const DocumentEngine::CommitResult result =
                engine.commit({incrementN(QStringLiteral("c/a"))}, QStringLiteral("ada"), enqueueing(QString::fromLatin1(name), false));
            ASSERT_EQ(result.outbox.size(), 1u);
            ids.push_back(result.outbox.front().id);
        }
    }
    SqliteDocumentEngine engine(file());
    std::vector<DocumentEngine::OutboxEntry> pending = engine.pendingWork();
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_EQ(pending[0].id, ids[0]);
    EXPECT_EQ(pending[0].trigger, QStringLiteral("first"));
    EXPECT_EQ(pending[1].trigger, QStringLiteral("second"));
    EXPECT_EQ(pending[1].path.toString(), QStringLiteral("c/a"));
    EXPECT_EQ(pending[1].after.at(QStringLiteral("n")), Value(qint64(2)));
    EXPECT_FALSE(pending[0].before.has_value());
    EXPECT_EQ(pending[0].writtenBy, QStringLiteral("ada"));

    engine.postponeWork(ids[0]);
    engine.finishWork({ids[1]});
    pending = engine.pendingWork();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].attempts, 1);

    // A burst's runs leave together, in one transaction; an id already gone is no error.
    std::vector<qint64> burst;
    for (int i = 0; i < 3; ++i)
        burst.push_back(engine.commit({incrementN(QStringLiteral("c/a"))}, QStringLiteral("ada"), enqueueing(QStringLiteral("third"), false)).outbox.front().id);
    engine.finishWork({burst[0], burst[2], ids[1]});
    pending = engine.pendingWork();
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_EQ(pending[0].id, ids[0]);
    EXPECT_EQ(pending[1].id, burst[1]);
}

// A group of commits in one transaction, all of it in the file once the group returns.
TEST_F(StoreCommitLogTest, AGroupAppliesEachCommitAloneInOrderAndAllOfItIsInTheFile)
{
    testsupport::expectAGroupAppliesEachCommitAloneInOrder([this] { return std::make_unique<SqliteDocumentEngine>(file()); });
}

// Commits that change hundreds of pages each (far more undo than a few pages) share groups with
// a refused one: each ends as its own, the refused one leaves nothing behind, and the groups
// after a refusal run the same statements again.
TEST_F(StoreCommitLogTest, LargeCommitsBesideARefusedOneInTheirGroupEachEndAsTheirOwn)
{
    const auto documents = [](const QString &prefix, int count) {
        std::vector<Mutation> mutations;
        for (int i = 0; i < count; ++i) {
            Mutation mutation;
            mutation.kind = Mutation::Kind::Set;
            mutation.path = ResourcePath::document(QStringLiteral("c/%1%2").arg(prefix).arg(i));
            MapValue fields;
            for (int f = 0; f < 8; ++f)
                fields.emplace(QStringLiteral("f%1").arg(f), Value(QStringLiteral("%1-%2-%3 ").arg(prefix).arg(i).arg(f).repeated(20)));
            mutation.data = std::move(fields);
            mutations.push_back(std::move(mutation));
        }
        return mutations;
    };
    const DocumentEngine::CommitGuard refuse = [](DocumentEngine::CommitView &) {
        throw BackEndException(QStringLiteral("test"), QStringLiteral("permission-denied"), QStringLiteral("no"));
    };
    const auto request = [](std::vector<Mutation> mutations, const QString &id, DocumentEngine::CommitGuard guard = {}) {
        return DocumentEngine::CommitRequest{std::move(mutations), QStringLiteral("ada"), std::move(guard), id};
    };
    const auto exists = [](SqliteDocumentEngine &engine, const QString &path) {
        bool found = false;
        engine.read([&](DocumentEngine::Reader &reader) { found = reader.get(ResourcePath::document(path)).has_value(); });
        return found;
    };
    {
        SqliteDocumentEngine engine(file());
        for (int round = 0; round < 3; ++round) {
            const QString r = QString::number(round);
            const std::vector<DocumentEngine::CommitOutcome> outcomes = engine.commitGroup({
                request(documents(QStringLiteral("before") + r + QLatin1Char('_'), 20), QStringLiteral("before") + r),
                request(documents(QStringLiteral("refused") + r + QLatin1Char('_'), 400), QStringLiteral("refused") + r, refuse),
                request(documents(QStringLiteral("large") + r + QLatin1Char('_'), 400), QStringLiteral("large") + r),
                request(documents(QStringLiteral("after") + r + QLatin1Char('_'), 20), QStringLiteral("after") + r),
            });
            ASSERT_EQ(outcomes.size(), 4u);
            EXPECT_EQ(failureOfPtr(outcomes[0].failure), QString()) << round;
            EXPECT_EQ(failureOfPtr(outcomes[1].failure), QStringLiteral("permission-denied")) << round;
            EXPECT_EQ(failureOfPtr(outcomes[2].failure), QString()) << round;
            EXPECT_EQ(failureOfPtr(outcomes[3].failure), QString()) << round;
        }
    }
    SqliteDocumentEngine engine(file());
    for (int round = 0; round < 3; ++round) {
        const QString r = QString::number(round);
        for (int i : {0, 19}) {
            EXPECT_TRUE(exists(engine, QStringLiteral("c/before%1_%2").arg(r).arg(i))) << round << ' ' << i;
            EXPECT_TRUE(exists(engine, QStringLiteral("c/after%1_%2").arg(r).arg(i))) << round << ' ' << i;
        }
        for (int i : {0, 199, 399}) {
            EXPECT_FALSE(exists(engine, QStringLiteral("c/refused%1_%2").arg(r).arg(i))) << round << ' ' << i;
            EXPECT_TRUE(exists(engine, QStringLiteral("c/large%1_%2").arg(r).arg(i))) << round << ' ' << i;
        }
        EXPECT_TRUE(engine.settleCommit(QStringLiteral("ada"), QStringLiteral("before") + r));
        EXPECT_TRUE(engine.settleCommit(QStringLiteral("ada"), QStringLiteral("large") + r));
        EXPECT_TRUE(engine.settleCommit(QStringLiteral("ada"), QStringLiteral("after") + r));
        // Never recorded: it is settled as not saved now.
        EXPECT_FALSE(engine.settleCommit(QStringLiteral("ada"), QStringLiteral("refused") + r));
    }
    // Only the commits that stood are in the change log and the index.
    EXPECT_EQ(engine.changesSince(0).paths.size(), size_t(3 * 440));
    QueryDefinition query;
    query.collection = ResourcePath::collection(QStringLiteral("c"));
    query.filters.push_back({FieldPath::fromDotted(QStringLiteral("f0")), QueryDefinition::Operator::Equal,
                             Value(QStringLiteral("refused1_-7-0 ").repeated(20))});
    std::vector<StoredDocument> found;
    engine.read([&](DocumentEngine::Reader &reader) { found = reader.query(QueryMatcher(query), ListRestriction()); });
    EXPECT_TRUE(found.empty());
    query.filters.back().value = Value(QStringLiteral("large1_-7-0 ").repeated(20));
    engine.read([&](DocumentEngine::Reader &reader) { found = reader.query(QueryMatcher(query), ListRestriction()); });
    EXPECT_EQ(found.size(), 1u);
}

namespace {

// How many of this process's descriptors name `path` now (a renamed file's no longer do).
int descriptorsNaming(const QString &path)
{
    int naming = 0;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString &fd : fds.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
        if (QFile::symLinkTarget(fds.filePath(fd)) == path)
            ++naming;
    }
    return naming;
}

} // namespace

// The log's flush syncs the file the log's name stands for: a log made anew under that name is
// opened and synced, not the one the name used to stand for.
TEST_F(StoreCommitLogTest, TheLogsFlushFollowsALogMadeAnewUnderItsName)
{
    SqliteDocumentEngine engine(file());
    ASSERT_TRUE(engine.deferLogFlush());
    const std::vector<Mutation> bump{incrementN(QStringLiteral("c/counter"))};
    engine.commit(bump, QStringLiteral("ada"), {}, QStringLiteral("k1"));
    engine.flushLog();
    const QString log = QFileInfo(file() + QStringLiteral("-wal")).canonicalFilePath();
    // The engine's connection and its flush each hold the log.
    const int holding = descriptorsNaming(log);
    ASSERT_GE(holding, 2);
    engine.commit(bump, QStringLiteral("ada"), {}, QStringLiteral("k2"));
    engine.flushLog();
    EXPECT_EQ(descriptorsNaming(log), holding);

    ASSERT_TRUE(QFile::rename(log, log + QStringLiteral(".old")));
    ASSERT_TRUE(QFile::copy(log + QStringLiteral(".old"), log));
    EXPECT_EQ(descriptorsNaming(log), 0);
    engine.flushLog();
    EXPECT_EQ(descriptorsNaming(log), 1);
}
