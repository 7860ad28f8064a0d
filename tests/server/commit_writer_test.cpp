// The server's writer, on its own: commits handed over from several threads at once land in the
// store, and each is answered on the thread that handed it over, in the order it was handed over.
#include "cloud/back_end_exception.h"
#include "cloud/documents/sqlite_document_engine.h"
#include "server/commit_writer.h"
#include "tests/support/test_support.h"

#include <QCoroTask>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

using namespace server;

namespace {

struct Answer {
    int number = 0;
    QThread *thread = nullptr;
    bool applied = false;
    bool failed = false;
};

struct Answers {
    std::mutex mutex;
    std::vector<Answer> list;
    std::atomic<int> count{0};
};

cloud::DocumentEngine::CommitRequest numbered(int number)
{
    cloud::Mutation mutation;
    mutation.kind = cloud::Mutation::Kind::Set;
    mutation.path = cloud::ResourcePath::document(QStringLiteral("c/d%1").arg(number));
    mutation.data = cloud::MapValue{{QStringLiteral("n"), cloud::Value(qint64(number))}};
    return {{mutation}, QStringLiteral("ada"), {}, QStringLiteral("k%1").arg(number)};
}

QCoro::Task<void> commitAndNote(CommitWriter &writer, int number, Answers &answers)
{
    auto committing = writer.commit(numbered(number));
    const cloud::DocumentEngine::CommitOutcome outcome = co_await committing;
    {
        std::lock_guard lock(answers.mutex);
        answers.list.push_back({number, QThread::currentThread(), outcome.result.applied, bool(outcome.failure)});
    }
    ++answers.count;
}

} // namespace

TEST(CommitWriterTest, CommitsFromTwoThreadsAreEachAnsweredOnTheirOwnThreadInTheOrderHandedOver)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("store.db"));
    std::atomic<int> groups{0};
    Answers answers;
    constexpr int kEach = 200;
    QThread other;
    other.start();
    {
        CommitWriter writer(std::make_shared<cloud::SqliteDocumentEngine>(file), [&groups] { ++groups; });
        QObject onOther;
        onOther.moveToThread(&other);
        // Both threads hand over at once, so groups hold commits from both.
        QMetaObject::invokeMethod(&onOther, [&] {
            for (int i = 0; i < kEach; ++i)
                commitAndNote(writer, 1000 + i, answers);
        });
        for (int i = 0; i < kEach; ++i)
            commitAndNote(writer, i, answers);
        EXPECT_TRUE(testsupport::waitUntil([&] { return answers.count == 2 * kEach; }));
        // Answered again by an id seen before: not applied twice.
        commitAndNote(writer, 7, answers);
        EXPECT_TRUE(testsupport::waitUntil([&] { return answers.count == 2 * kEach + 1; }));
        QMetaObject::invokeMethod(&onOther, [&onOther] { onOther.moveToThread(nullptr); }, Qt::BlockingQueuedConnection);
    }
    other.quit();
    other.wait();

    EXPECT_GE(groups.load(), 1);
    std::vector<int> here;
    std::vector<int> there;
    for (const Answer &answer : answers.list) {
        EXPECT_FALSE(answer.failed) << answer.number;
        (answer.number >= 1000 ? there : here).push_back(answer.number);
        EXPECT_EQ(answer.thread, answer.number >= 1000 ? &other : QThread::currentThread()) << answer.number;
    }
    ASSERT_EQ(there.size(), size_t(kEach));
    ASSERT_EQ(here.size(), size_t(kEach + 1));
    for (int i = 0; i < kEach; ++i) {
        EXPECT_EQ(here[size_t(i)], i);
        EXPECT_EQ(there[size_t(i)], 1000 + i);
        EXPECT_TRUE(answers.list[size_t(std::find_if(answers.list.begin(), answers.list.end(), [&](const Answer &a) { return a.number == i; }) - answers.list.begin())].applied);
    }
    EXPECT_FALSE(answers.list.back().applied);

    cloud::SqliteDocumentEngine reopened(file);
    reopened.read([&](cloud::DocumentEngine::Reader &reader) {
        for (int number : {0, kEach - 1, 1000, 1000 + kEach - 1})
            EXPECT_TRUE(reader.get(cloud::ResourcePath::document(QStringLiteral("c/d%1").arg(number)))) << number;
    });
}

namespace {

// Holds the writer's log flushes until the test lets them go, one at a time: a group's COMMIT
// has returned while its flush is held, so what the writer does meanwhile can be looked at.
class HeldFlushes {
public:
    // The writer's hook: waits for its turn, then lets the flush run or fails it.
    void operator()()
    {
        std::unique_lock lock(mutex_);
        const int mine = ++entered_;
        changed_.notify_all();
        changed_.wait(lock, [&] { return allowed_ >= mine; });
        if (failing_)
            throw cloud::BackEndException(QStringLiteral("test"), QString::fromLatin1(cloud::codes::kUnavailable), QStringLiteral("The disk refused."));
    }
    int entered()
    {
        std::lock_guard lock(mutex_);
        return entered_;
    }
    void allow(int flushes, bool failing = false)
    {
        {
            std::lock_guard lock(mutex_);
            allowed_ = flushes;
            failing_ = failing;
        }
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int entered_ = 0;
    int allowed_ = 0;
    bool failing_ = false;
};

QCoro::Task<void> settleAndNote(CommitWriter &writer, bool &committed, bool &answered)
{
    auto settling = writer.settleCommit(QStringLiteral("ada"), QStringLiteral("never-sent"));
    committed = co_await settling;
    answered = true;
}

bool stored(const QString &file, int number)
{
    bool found = false;
    cloud::SqliteDocumentEngine(file).read([&](cloud::DocumentEngine::Reader &reader) {
        found = reader.get(cloud::ResourcePath::document(QStringLiteral("c/d%1").arg(number))).has_value();
    });
    return found;
}

QCoro::Task<void> keepAndNote(CommitWriter &writer, std::vector<qint64> finished, std::vector<qint64> postponed, int &answered, QString &failure)
{
    try {
        auto keeping = writer.keepWork(std::move(finished), std::move(postponed));
        co_await keeping;
    } catch (const cloud::BackEndException &e) {
        failure = e.code();
    }
    ++answered;
}

// Runs of a trigger left in the store's outbox by commits made beside the writer.
std::vector<qint64> queuedRuns(const QString &file, int count)
{
    cloud::SqliteDocumentEngine engine(file);
    std::vector<qint64> ids;
    for (int i = 0; i < count; ++i) {
        const auto enqueueing = [](cloud::DocumentEngine::CommitView &view) {
            cloud::DocumentEngine::OutboxEntry entry;
            entry.trigger = QStringLiteral("count");
            entry.path = view.writes().front().path;
            entry.after = view.writes().front().after->fields;
            view.enqueue(entry);
        };
        cloud::DocumentEngine::CommitRequest request = numbered(100 + i);
        ids.push_back(engine.commit(request.mutations, request.caller, enqueueing).outbox.front().id);
    }
    return ids;
}

// A writer on a store of its own whose every flush waits for the test's word.
class CommitWriterFlushTest : public ::testing::Test {
protected:
    std::unique_ptr<CommitWriter> openWriter()
    {
        auto writer = std::make_unique<CommitWriter>(std::make_shared<cloud::SqliteDocumentEngine>(file), [this] { ++told; });
        writer->setBeforeFlush([flushes = flushes] { (*flushes)(); });
        return writer;
    }

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("store.db"));
    std::shared_ptr<HeldFlushes> flushes = std::make_shared<HeldFlushes>();
    Answers answers;
    std::atomic<int> told{0};
};

} // namespace

// The writer applies the next group while the last one's log is flushed, and answers a group only
// after a flush that began once its COMMIT had returned; whatever waits on the flushes
// (whenFlushed) is let go in step with them, never before.
TEST_F(CommitWriterFlushTest, AGroupIsAnsweredOnlyAfterItsFlushWhileTheNextOneIsApplied)
{
    {
        const std::unique_ptr<CommitWriter> opened = openWriter();
        CommitWriter &writer = *opened;
        commitAndNote(writer, 1, answers);
        ASSERT_TRUE(testsupport::waitUntil([&] { return flushes->entered() == 1; }));
        // Committed and readable on another handle, not yet on disk: not answered, not told.
        EXPECT_TRUE(stored(file, 1));
        EXPECT_EQ(writer.visibleGroups(), 1u);
        EXPECT_EQ(writer.flushedGroups(), 0u);
        bool firstFlushed = false;
        bool secondFlushed = false;
        writer.whenFlushed(1, [&] { firstFlushed = true; });
        writer.whenFlushed(2, [&] { secondFlushed = true; });
        EXPECT_EQ(writer.flushWaiters(), 2u);

        // The next group lands while the first flush is held.
        commitAndNote(writer, 2, answers);
        ASSERT_TRUE(testsupport::waitUntil([&] { return stored(file, 2); }));
        EXPECT_EQ(writer.visibleGroups(), 2u);
        EXPECT_EQ(answers.count.load(), 0);
        EXPECT_EQ(writer.landedGroups(), 0u);
        EXPECT_EQ(told.load(), 0);
        EXPECT_FALSE(firstFlushed);

        // The first flush returns: the first commit only is answered; the second's flush began
        // after its COMMIT and is held in turn.
        flushes->allow(1);
        ASSERT_TRUE(testsupport::waitUntil([&] { return answers.count == 1 && firstFlushed && flushes->entered() == 2; }));
        EXPECT_EQ(answers.list[0].number, 1);
        EXPECT_TRUE(answers.list[0].applied);
        // Counted before the answer left; the fan-out is told once the answers are on their way.
        EXPECT_EQ(writer.landedGroups(), 1u);
        EXPECT_TRUE(testsupport::waitUntil([&] { return told == 1; }));
        EXPECT_EQ(writer.flushedGroups(), 1u);
        EXPECT_FALSE(secondFlushed);
        EXPECT_EQ(writer.flushWaiters(), 1u);

        flushes->allow(2);
        ASSERT_TRUE(testsupport::waitUntil([&] { return answers.count == 2 && secondFlushed; }));
        EXPECT_EQ(answers.list[1].number, 2);
        EXPECT_TRUE(answers.list[1].applied);
        EXPECT_EQ(writer.landedGroups(), 2u);
        EXPECT_TRUE(testsupport::waitUntil([&] { return told == 2; }));
        EXPECT_EQ(writer.flushedGroups(), 2u);
        // Settling a commit id writes too, and is answered after its own flush.
        bool settled = true;
        bool settleAnswered = false;
        settleAndNote(writer, settled, settleAnswered);
        ASSERT_TRUE(testsupport::waitUntil([&] { return flushes->entered() == 3; }));
        EXPECT_EQ(writer.visibleGroups(), 3u);
        EXPECT_FALSE(settleAnswered);
        flushes->allow(3);
        ASSERT_TRUE(testsupport::waitUntil([&] { return settleAnswered; }));
        EXPECT_FALSE(settled);
        EXPECT_EQ(writer.flushedGroups(), 3u);
    }
    EXPECT_TRUE(stored(file, 1));
    EXPECT_TRUE(stored(file, 2));
}

// A flush the disk refused: the groups it was to cover are answered as failed, nobody is told of
// them, and from then on nothing is written or answered as saved.
TEST_F(CommitWriterFlushTest, AFailedFlushFailsItsGroupAndEveryLaterOne)
{
    {
        const std::unique_ptr<CommitWriter> opened = openWriter();
        CommitWriter &writer = *opened;
        bool released = false;
        writer.whenFlushed(1, [&] { released = true; });
        commitAndNote(writer, 1, answers);
        ASSERT_TRUE(testsupport::waitUntil([&] { return flushes->entered() == 1; }));
        flushes->allow(1, true);
        ASSERT_TRUE(testsupport::waitUntil([&] { return answers.count == 1; }));
        EXPECT_TRUE(answers.list[0].failed);

        commitAndNote(writer, 2, answers);
        ASSERT_TRUE(testsupport::waitUntil([&] { return answers.count == 2; }));
        EXPECT_TRUE(answers.list[1].failed);
        EXPECT_EQ(told.load(), 0);
        EXPECT_EQ(writer.landedGroups(), 0u);
        EXPECT_EQ(writer.flushedGroups(), 0u);
        EXPECT_FALSE(released);
        EXPECT_EQ(flushes->entered(), 1);
    }
    EXPECT_FALSE(stored(file, 2));
}

// The outbox's bookkeeping of the trigger runs takes its turn at the writer, and is answered on
// the thread that handed it over without waiting for a flush: an entry whose end a crash took
// back only runs again. Once a flush has failed it is refused like every write.
TEST_F(CommitWriterFlushTest, TheOutboxsBookkeepingIsAppliedInTurnWithoutWaitingForAFlush)
{
    const std::vector<qint64> ids = queuedRuns(file, 3);
    {
        const std::unique_ptr<CommitWriter> opened = openWriter();
        CommitWriter &writer = *opened;
        commitAndNote(writer, 1, answers);
        ASSERT_TRUE(testsupport::waitUntil([&] { return flushes->entered() == 1; }));

        int kept = 0;
        QString failure;
        keepAndNote(writer, {ids[0], ids[2]}, {ids[1]}, kept, failure);
        ASSERT_TRUE(testsupport::waitUntil([&] { return kept == 1; }));
        EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
        EXPECT_EQ(answers.count.load(), 0);
        std::vector<cloud::DocumentEngine::OutboxEntry> pending = cloud::SqliteDocumentEngine(file).pendingWork();
        ASSERT_EQ(pending.size(), 1u);
        EXPECT_EQ(pending[0].id, ids[1]);
        EXPECT_EQ(pending[0].attempts, 1);

        flushes->allow(1, true);
        ASSERT_TRUE(testsupport::waitUntil([&] { return answers.count == 1; }));
        EXPECT_TRUE(answers.list[0].failed);
        keepAndNote(writer, {ids[1]}, {}, kept, failure);
        ASSERT_TRUE(testsupport::waitUntil([&] { return kept == 2; }));
        EXPECT_EQ(failure, QString::fromLatin1(cloud::codes::kUnavailable));
    }
    EXPECT_EQ(cloud::SqliteDocumentEngine(file).pendingWork().size(), 1u);
}
