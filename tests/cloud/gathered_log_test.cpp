#include "cloud/gathered_log_vfs.h"
#include "cloud/store_file.h"
#include "tests/support/file_size_limit.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <string>

namespace {

struct Closer {
    void operator()(sqlite3 *db) const { sqlite3_close_v2(db); }
};
using Connection = std::unique_ptr<sqlite3, Closer>;

Connection openOn(const QString &path, const char *vfs)
{
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, vfs);
    Connection owned(db);
    EXPECT_EQ(rc, SQLITE_OK) << (db ? sqlite3_errmsg(db) : "");
    return owned;
}

void run(sqlite3 *db, const char *sql)
{
    char *error = nullptr;
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
}

qint64 single(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql, -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    qint64 value = -1;
    if (sqlite3_step(st) == SQLITE_ROW)
        value = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return value;
}

// A writer as the server's runs: through the layer, the log synced at every COMMIT as far as
// SQLite knows; with the table the tests fill.
Connection gatheredWriter(const QString &path)
{
    Connection writer = openOn(path, cloud::gatheredLogVfs());
    run(writer.get(), "PRAGMA journal_mode=WAL");
    run(writer.get(), "PRAGMA synchronous=FULL");
    run(writer.get(), "CREATE TABLE t(id INTEGER PRIMARY KEY, body BLOB NOT NULL)");
    return writer;
}

std::string integrityOf(sqlite3 *db)
{
    sqlite3_stmt *check = nullptr;
    std::string result = "not checked";
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr) == SQLITE_OK && sqlite3_step(check) == SQLITE_ROW)
        result = reinterpret_cast<const char *>(sqlite3_column_text(check, 0));
    sqlite3_finalize(check);
    return result;
}

void copyFile(const QString &from, const QString &to)
{
    QFile::remove(to);
    ASSERT_TRUE(QFile::copy(from, to)) << from.toStdString();
}

// A writer through the layer, as the server's runs it, against a reader on the system's own
// layer: every COMMIT is seen whole by the reader as soon as it returns, across checkpoints and
// logs started anew, and the files as they stand at any moment (a copy taken with the writer
// still open, as a crash would leave them once the log is on disk) open complete and sound.
TEST(GatheredLogTest, CommitsAreWholeForOtherConnectionsAndInTheFilesAcrossCheckpoints)
{
    ASSERT_NE(cloud::gatheredLogVfs(), nullptr);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("store.sqlite3"));
    Connection writer = gatheredWriter(path);
    // Small, so the run crosses many checkpoints and starts the log anew many times.
    run(writer.get(), "PRAGMA wal_autocheckpoint=20");
    // And a small cache, so a big transaction writes pages to the log before its COMMIT.
    run(writer.get(), "PRAGMA cache_size=8");
    run(writer.get(), "CREATE INDEX t_body ON t(body)");
    Connection reader = openOn(path, nullptr);

    constexpr int kGroups = 300;
    for (int group = 1; group <= kGroups; ++group) {
        run(writer.get(), "BEGIN IMMEDIATE");
        // Several rows a group, spread over the index, so a group writes several frames.
        for (int row = 0; row < 5; ++row)
            run(writer.get(), "INSERT INTO t(body) VALUES (randomblob(300))");
        if (group % 7 == 0) {
            // A transaction big enough to spill pages before its COMMIT and read them back.
            run(writer.get(), "UPDATE t SET body = randomblob(300) WHERE id % 3 = 0");
        }
        run(writer.get(), "COMMIT");
        ASSERT_EQ(single(reader.get(), "SELECT count(*) FROM t"), group * 5) << "group " << group;
        if (group % 50 == 0) {
            const QString copy = dir.filePath(QStringLiteral("copy-%1.sqlite3").arg(group));
            copyFile(path, copy);
            if (QFile::exists(path + QStringLiteral("-wal")))
                copyFile(path + QStringLiteral("-wal"), copy + QStringLiteral("-wal"));
            Connection reopened = openOn(copy, nullptr);
            EXPECT_EQ(single(reopened.get(), "SELECT count(*) FROM t"), group * 5) << "copy at group " << group;
            EXPECT_EQ(integrityOf(reopened.get()), "ok") << "copy at group " << group;
        }
    }
    EXPECT_EQ(single(writer.get(), "SELECT count(*) FROM t"), kGroups * 5);
}

// The gathered frames go out at the COMMIT: a write the disk refuses there fails the COMMIT, and
// nobody sees any of it; once the disk has room the next commits land and the file is sound.
TEST(GatheredLogTest, AWriteRefusedAtTheCommitFailsItAndShowsNothingOfIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("store.sqlite3"));
    Connection writer = gatheredWriter(path);
    run(writer.get(), "INSERT INTO t(body) VALUES (randomblob(100))");
    Connection reader = openOn(path, nullptr);
    ASSERT_EQ(single(reader.get(), "SELECT count(*) FROM t"), 1);

    const qint64 logSize = QFileInfo(path + QStringLiteral("-wal")).size();
    {
        testsupport::FileSizeLimit disk(rlim_t(logSize + 4096));
        run(writer.get(), "BEGIN IMMEDIATE");
        // Far more than the room left: the frames cannot all go out.
        run(writer.get(), "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200)"
                          " INSERT INTO t(body) SELECT randomblob(1000) FROM n");
        char *error = nullptr;
        EXPECT_NE(sqlite3_exec(writer.get(), "COMMIT", nullptr, nullptr, &error), SQLITE_OK);
        sqlite3_free(error);
        sqlite3_exec(writer.get(), "ROLLBACK", nullptr, nullptr, nullptr);
        EXPECT_EQ(single(reader.get(), "SELECT count(*) FROM t"), 1);
    }
    run(writer.get(), "INSERT INTO t(body) VALUES (randomblob(100))");
    EXPECT_EQ(single(reader.get(), "SELECT count(*) FROM t"), 2);
    writer.reset();
    reader.reset();
    Connection reopened = openOn(path, nullptr);
    EXPECT_EQ(single(reopened.get(), "SELECT count(*) FROM t"), 2);
    EXPECT_EQ(integrityOf(reopened.get()), "ok");
}

TEST(GatheredLogTest, AStoreFileOpensThroughTheLayerOnlyWhenAskedTo)
{
    QTemporaryDir dir;
    cloud::StoreFile::Options options;
    const cloud::StoreFile plain(dir.filePath(QStringLiteral("plain.sqlite3")), options, QStringLiteral("test"));
    EXPECT_FALSE(plain.logWritesGathered());
    options.logWritesGathered = true;
    const cloud::StoreFile gathered(dir.filePath(QStringLiteral("gathered.sqlite3")), options, QStringLiteral("test"));
    EXPECT_TRUE(gathered.logWritesGathered());
}

} // namespace
