#include "tests/cloud/store_test_support.h"

#include "tests/support/kept_reads_contract.h"
#include "tests/support/test_support.h"

#include "cloud/accounts/backend_clock.h"
#include "cloud/documents/local_document_backend.h"
#include "cloud/documents/sqlite_document_engine.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <sqlite3.h>

#include <atomic>
#include <functional>
#include <map>

using namespace cloud;
using namespace storetest;

namespace {

QString openFailure(const QString &file)
{
    try {
        DocumentStore::openUnchecked(file);
        return QString();
    } catch (const BackEndException &e) {
        EXPECT_TRUE(e.message().contains(file)) << e.message().toStdString();
        return e.code();
    }
}

} // namespace

TEST(FirestoreStoreFiles, UnusableFilesFailClearlyAndAreLeftAlone)
{
    QTemporaryDir dir;

    const QString garbage = dir.filePath(QStringLiteral("garbage.db"));
    QFile g(garbage);
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    g.write(QByteArray(8192, 'z'));
    g.close();
    EXPECT_EQ(openFailure(garbage), QStringLiteral("failed-precondition"));
    EXPECT_EQ(QFileInfo(garbage).size(), 8192);

    // Somebody else's database: never adopted, never emptied.
    const QString foreign = dir.filePath(QStringLiteral("foreign.db"));
    sqlite3 *raw = nullptr;
    ASSERT_EQ(sqlite3_open(foreign.toUtf8().constData(), &raw), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw, "CREATE TABLE invoices(id INTEGER); INSERT INTO invoices VALUES (7);", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);
    EXPECT_EQ(openFailure(foreign), QStringLiteral("failed-precondition"));

    const QString blocked = dir.filePath(QStringLiteral("a-file/store.db"));
    QFile blocker(dir.filePath(QStringLiteral("a-file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_EQ(openFailure(blocked), QStringLiteral("unavailable"));
}

TEST(FirestoreStoreFiles, DamagedPagesAreReportedWhenTheStoreOpens)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("store.db"));
    {
        DocumentStore db = DocumentStore::openUnchecked(file);
        WriteBatch batch = db.batch();
        for (int i = 0; i < 400; ++i)
            batch.set(db.doc(QStringLiteral("docs/d%1").arg(i)), {{"text", QString(200, QLatin1Char('t'))}, {"i", i}});
        succeed(batch.commit());
    }
    // Fold the log into the main file, then scribble over pages in its middle.
    sqlite3 *raw = nullptr;
    ASSERT_EQ(sqlite3_open(file.toUtf8().constData(), &raw), SQLITE_OK);
    sqlite3_exec(raw, "PRAGMA wal_checkpoint(TRUNCATE);", nullptr, nullptr, nullptr);
    sqlite3_close(raw);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_GT(f.size(), 16 * 4096);
    f.seek(8 * 4096);
    f.write(QByteArray(6 * 4096, char(0x5A)));
    f.close();

    EXPECT_EQ(openFailure(file), QStringLiteral("failed-precondition"));
}

TEST(FirestoreStoreFiles, KilledWriterLeavesEveryBatchWholeOrAbsent)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("store.db"));
    QProcess writer;
    writer.start(testsupport::buildDir() + QStringLiteral("/tests/cloud_store_writer"), {file, QStringLiteral("batches")});
    ASSERT_TRUE(writer.waitForStarted()) << writer.errorString().toStdString();
    ASSERT_TRUE(testsupport::waitUntil([&] {
        writer.waitForReadyRead(50);
        return writer.readAllStandardOutput().contains("ready") || writer.state() != QProcess::Running;
    }, 60000));
    ASSERT_EQ(writer.state(), QProcess::Running) << writer.readAllStandardError().toStdString();
    writer.kill(); // SIGKILL, somewhere in the middle of a batch
    ASSERT_TRUE(writer.waitForFinished());

    DocumentStore db = DocumentStore::openUnchecked(file);
    const QuerySnapshot all = value(db.collection(QStringLiteral("stream")).get());
    std::map<qint64, int> perBatch;
    for (const DocumentSnapshot &doc : all.docs())
        ++perBatch[doc.get(QStringLiteral("batch")).toInteger()];
    ASSERT_GE(perBatch.size(), 5u);
    qint64 expected = 0;
    for (const auto &[batchNo, writes] : perBatch) {
        EXPECT_EQ(batchNo, expected++) << "batches are committed in order";
        EXPECT_EQ(writes, 200) << "batch " << batchNo;
    }
    // The store stays writable after the crash.
    succeed(db.doc(QStringLiteral("stream/after")).set({{"batch", -1}}));
}

TEST(FirestoreReadBudget, AReadPastItsBudgetFailsAloneAndTheStoreGoesOn)
{
    QTemporaryDir dir;
    auto owned = std::make_unique<SqliteDocumentEngine>(dir.filePath(QStringLiteral("budget.db")));
    SqliteDocumentEngine &engine = *owned;
    const auto store = std::make_shared<LocalDocumentBackend>(std::move(owned), nullptr);
    std::vector<Mutation> writes;
    for (int i = 0; i < 3000; ++i) {
        Mutation write;
        write.kind = Mutation::Kind::Set;
        write.path = ResourcePath::document(QStringLiteral("things/t%1").arg(i));
        write.data = {{QStringLiteral("n"), Value(qint64(i))}};
        writes.push_back(std::move(write));
    }
    store->commitNow(writes);
    QueryDefinition everything;
    everything.collection = ResourcePath::collection(QStringLiteral("things"));

    // A clock that moves a second whenever anyone looks: a read that looks more than once is past
    // a one-second budget however fast the machine; one that never looks again is not.
    engine.setReadBudget(1000);
    std::atomic<qint64> now{0};
    BackendClock::set([&now] { return now += 1000; });
    const auto code = [&](const std::function<void()> &work) {
        try {
            work();
            return QStringLiteral("ok");
        } catch (const BackEndException &e) {
            return e.code();
        }
    };
    EXPECT_EQ(code([&] { store->runQueryNow(everything); }), QStringLiteral("deadline-exceeded"));
    EXPECT_EQ(code([&] { EXPECT_TRUE(store->getDocumentNow(ResourcePath::document(QStringLiteral("things/t9")))); }), QStringLiteral("ok"));
    BackendClock::set({});
    EXPECT_EQ(store->runQueryNow(everything).size(), 3000u);

    // The server stopping ends the read running and every later one.
    engine.interrupt();
    EXPECT_EQ(code([&] { store->runQueryNow(everything); }), QStringLiteral("deadline-exceeded"));
}

// A connection keeps the documents its reads' look-ups found (the access rules ask for the same
// user records again and again) only while nothing was committed to the file: whatever another
// handle or the connection itself commits, set or deleted, the next read finds.
TEST(FirestoreKeptReads, AReadFindsWhatAnyHandleCommittedSinceTheLastOne)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("kept.db"));
    SqliteDocumentEngine reader(file);
    SqliteDocumentEngine other(file);
    testsupport::expectKeptLookUpsFollowEveryCommit(reader, other);
}
