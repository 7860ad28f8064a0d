// A store whose commits fail for a reason on the machine (the disk, the file) says why once, in
// one line that names the file, and again only when the reason changes or a write got through.
#include "cloud/accounts/auth_store.h"
#include "cloud/documents/document_store.h"
#include "cloud/documents/write_batch.h"
#include "cloud/store_failure_log.h"
#include "tests/cloud/store_file_cases.h"
#include "tests/cloud/store_test_support.h"
#include "tests/support/file_size_limit.h"

#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>

#include <cerrno>
#include <cstdio>

using namespace storecases;

namespace {

// The lines the store's failure log sends to qDebug while it exists.
class LogCapture {
public:
    // qInstallMessageHandler returns the handler it replaces, and the destructor puts that one
    // back, so captures must end in the reverse order of their start.
    LogCapture() { previous_ = qInstallMessageHandler(&LogCapture::handle); }
    ~LogCapture() { qInstallMessageHandler(previous_); }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    // The message handler is a plain function without an object, so the list is static. It is not
    // emptied between captures: lines from earlier cases stay in it, and a test counts only those
    // that name its own temporary path.
    static QStringList &lines()
    {
        static QStringList captured;
        return captured;
    }
    // The captured lines about `file`.
    static QStringList about(const QString &file)
    {
        QStringList out;
        for (const QString &line : lines()) {
            // The space after %1 ends the path, so asking for /tmp/a/store.sqlite3 does not match
            // a line about /tmp/a/store.sqlite3.other.
            if (line.contains(QStringLiteral("database file %1 ").arg(file)))
                out << line;
        }
        return out;
    }

private:
    static void handle(QtMsgType, const QMessageLogContext &, const QString &message) { lines().append(message); }
    QtMessageHandler previous_ = nullptr;
};

// Returns the commit's error code, which callers compare with an empty string for success. `bytes`
// sets the length of the text, so a caller can ask for a commit larger than the room left.
QString commitNote(cloud::DocumentStore &db, const QString &id, int bytes = 100)
{
    cloud::WriteBatch batch = db.batch();
    batch.set(db.doc(QStringLiteral("notes/") + id), {{"text", QString(bytes, QLatin1Char('x'))}});
    return storetest::failure(batch.commit());
}

qint64 largestOf(const QString &path)
{
    qint64 largest = 0;
    // A missing log or shared-memory file counts as 0, because QFileInfo::size() gives 0 for a
    // file that is not there.
    for (const QString &suffix : QStringList{QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        largest = std::max(largest, QFileInfo(path + suffix).size());
    return largest;
}

TEST(StoreFailureLogTest, AStoreDeletedOrReplacedUnderTheProcessIsLoggedOnceWithItsCause)
{
    struct Case {
        const char *name;
        std::function<void(const QString &path)> pullAway;
        const char *cause;
    };
    const QList<Case> cases = {
        {"deleted",
         [](const QString &path) {
             // Unlinking removes only the names: connections already open keep their descriptors
             // to the old files, so a plain write could still appear to work.
             for (const QString &suffix : QStringList{QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
                 QFile::remove(path + suffix);
         },
         "the file was deleted while in use"},
        {"replaced",
         [](const QString &path) {
             const QString other = path + QStringLiteral(".other");
             makeStore(other, 1);
             // The rename swaps the name in one step, so the path exists throughout but leads to
             // another file than the one held open. A failed ASSERT leaves only this lambda, not
             // the test.
             ASSERT_EQ(std::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()), 0);
         },
         "the file was replaced by another one while in use"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("store.sqlite3"));
        LogCapture log;
        cloud::DocumentStore db = cloud::DocumentStore::openUnchecked(path);
        std::shared_ptr<cloud::AuthStore> accounts = cloud::AuthStore::open(path);
        ASSERT_EQ(commitNote(db, QStringLiteral("kept")), QString());

        c.pullAway(path);
        EXPECT_EQ(commitNote(db, QStringLiteral("lost-1")), QStringLiteral("failed-precondition"));
        EXPECT_EQ(commitNote(db, QStringLiteral("lost-2")), QStringLiteral("failed-precondition"));
        // The accounts share the file, and so its line.
        EXPECT_THROW(accounts->setDisabled(QStringLiteral("nobody"), true), cloud::StoreFileException);

        // Three writes have failed by now, two of documents and one of accounts, yet one line is
        // expected. It is looked up by the absolute path, the form the log line uses.
        const QStringList lines = LogCapture::about(QFileInfo(path).absoluteFilePath());
        ASSERT_EQ(lines.size(), 1) << lines.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(lines.front().contains(QLatin1String(c.cause))) << lines.front().toStdString();
    }
}

// A disk that is full for this process (no file may grow, as a full disk refuses the write):
// said once however many commits meet it, said to be over once one gets through, and said
// again when the disk fills up again.
TEST(StoreFailureLogTest, AFullDiskIsLoggedOnceUntilAWriteGetsThrough)
{
    QTemporaryDir dir;
    const QString path = QFileInfo(dir.filePath(QStringLiteral("store.sqlite3"))).absoluteFilePath();
    LogCapture log;
    cloud::DocumentStore db = cloud::DocumentStore::openUnchecked(path);
    ASSERT_EQ(commitNote(db, QStringLiteral("first")), QString());

    const auto fillUp = [&](const QString &prefix) {
        // One limit holds for all the store's files, so it starts from the largest: if that has
        // 40000 bytes, the limit is 48192 and a text of 524288 characters cannot fit. It is
        // measured on each call, as commits in between may have grown the files, and ends with the
        // lambda.
        testsupport::FileSizeLimit disk(rlim_t(largestOf(path) + 8192));
        for (int i = 0; i < 3; ++i)
            EXPECT_NE(commitNote(db, prefix + QString::number(i), 512 * 1024), QString());
    };
    fillUp(QStringLiteral("big-"));
    QStringList lines = LogCapture::about(path);
    ASSERT_EQ(lines.size(), 1) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(lines.front().endsWith(QLatin1String("failed: the disk is full."))) << lines.front().toStdString();

    ASSERT_EQ(commitNote(db, QStringLiteral("room-again")), QString());
    ASSERT_EQ(commitNote(db, QStringLiteral("and-again")), QString());
    fillUp(QStringLiteral("bigger-"));
    lines = LogCapture::about(path);
    // The capture keeps adding up: one line from the first fill, one from "room-again", none from
    // "and-again", one from the second fill.
    ASSERT_EQ(lines.size(), 3) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(lines[1].endsWith(QLatin1String("works again."))) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].endsWith(QLatin1String("failed: the disk is full."))) << lines[2].toStdString();
}

TEST(StoreFailureLogTest, FailuresThatAreNotAboutTheFileAreNotItsBusiness)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("store.sqlite3"));
    makeStore(path);
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    // These codes speak of contention, rules, content or an aborted statement, so no cause may
    // come back even though each is a failure.
    for (const int rc : {SQLITE_BUSY, SQLITE_CONSTRAINT_UNIQUE, SQLITE_CORRUPT, SQLITE_ABORT})
        EXPECT_EQ(cloud::StoreFailureLog::causeOf(db, rc, 0), std::nullopt) << rc;
    EXPECT_EQ(cloud::StoreFailureLog::causeOf(db, SQLITE_FULL, 0), cloud::StoreFailureLog::Cause::diskFull);
    // The same result code leads to three causes, and the errno passed as the third argument
    // decides between them. SQLITE_FULL and SQLITE_READONLY are enough by themselves, with errno
    // 0.
    EXPECT_EQ(cloud::StoreFailureLog::causeOf(db, SQLITE_IOERR_WRITE, ENOSPC), cloud::StoreFailureLog::Cause::diskFull);
    EXPECT_EQ(cloud::StoreFailureLog::causeOf(db, SQLITE_IOERR_WRITE, EROFS), cloud::StoreFailureLog::Cause::readOnly);
    EXPECT_EQ(cloud::StoreFailureLog::causeOf(db, SQLITE_IOERR_WRITE, EIO), cloud::StoreFailureLog::Cause::ioError);
    EXPECT_EQ(cloud::StoreFailureLog::causeOf(db, SQLITE_READONLY, 0), cloud::StoreFailureLog::Cause::readOnly);
    sqlite3_close(db);
}

} // namespace
