// The server's writer, on its own: commits handed over from several threads at once land in the
// store, and each is answered on the thread that handed it over, in the order it was handed over.
#include "cloud/documents/sqlite_document_engine.h"
#include "server/commit_writer.h"
#include "tests/support/test_support.h"

#include <QCoroTask>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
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
