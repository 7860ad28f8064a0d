#include "tests/cloud/store_test_support.h"
#include "tests/support/postgres_cluster.h"

#include "cloud/back_end_exception.h"
#include "cloud/postgres/postgres_connection.h"

#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <QSocketNotifier>

namespace {

using cloud::BackEndException;
using cloud::PostgresConnection;
using cloud::PostgresParam;
using cloud::PostgresSchema;

using storetest::failureCode;

TEST(PostgresConnection, BoundValuesAreDataNeverStatements)
{
    PostgresConnection db(testsupport::PostgresCluster::shared().createDatabase(), QStringLiteral("documents"));
    db.exec(QStringLiteral("CREATE TABLE t(id text PRIMARY KEY, body bytea, n bigint)"));
    const QString hostile = QStringLiteral("x'); DROP TABLE t; --");
    const QByteArray binary("\0\1\2\xff", 4);
    db.exec(QStringLiteral("INSERT INTO t VALUES ($1, $2, $3)"), {hostile, PostgresParam::binary(binary), qint64(-5000000000)});
    const cloud::PostgresResult rows = db.exec(QStringLiteral("SELECT id, body, n FROM t"), {}, true);
    ASSERT_EQ(rows.rows(), 1);
    EXPECT_EQ(rows.text(0, 0), hostile);
    EXPECT_EQ(rows.bytes(0, 1), binary);
    EXPECT_EQ(rows.integer(0, 2), -5000000000);
    const cloud::PostgresResult text = db.exec(QStringLiteral("SELECT n FROM t WHERE id = $1"), {hostile});
    EXPECT_EQ(text.integer(0, 0), -5000000000);
}

TEST(PostgresConnection, FailuresCarryTheCodesCallersRetryOn)
{
    const QString url = testsupport::PostgresCluster::shared().createDatabase();
    PostgresConnection db(url, QStringLiteral("documents"));
    db.exec(QStringLiteral("CREATE TABLE t(id text PRIMARY KEY, n integer)"));
    db.exec(QStringLiteral("INSERT INTO t VALUES ('a', 1)"));
    EXPECT_EQ(failureCode([&] { db.exec(QStringLiteral("INSERT INTO t VALUES ('a', 2)")); }), QStringLiteral("already-exists"));

    // Two serializable transactions that each read what the other writes: one of them aborts.
    PostgresConnection other(url, QStringLiteral("documents"));
    db.exec(QStringLiteral("BEGIN ISOLATION LEVEL SERIALIZABLE"));
    other.exec(QStringLiteral("BEGIN ISOLATION LEVEL SERIALIZABLE"));
    db.exec(QStringLiteral("SELECT sum(n) FROM t"));
    other.exec(QStringLiteral("SELECT sum(n) FROM t"));
    db.exec(QStringLiteral("INSERT INTO t VALUES ('b', 1)"));
    other.exec(QStringLiteral("INSERT INTO t VALUES ('c', 1)"));
    db.exec(QStringLiteral("COMMIT"));
    EXPECT_EQ(failureCode([&] { other.exec(QStringLiteral("COMMIT")); }), QStringLiteral("aborted"));

    EXPECT_EQ(failureCode([] { PostgresConnection(QStringLiteral("host=/nonexistent-folder dbname=x user=y connect_timeout=2"), QStringLiteral("documents")); }),
              QStringLiteral("unavailable"));
}

TEST(PostgresConnection, ATransactionIsAllOrNothing)
{
    PostgresConnection db(testsupport::PostgresCluster::shared().createDatabase(), QStringLiteral("documents"));
    db.exec(QStringLiteral("CREATE TABLE t(id text PRIMARY KEY)"));
    EXPECT_THROW(db.transaction([&] {
        db.exec(QStringLiteral("INSERT INTO t VALUES ('a')"));
        db.transaction([&] { db.exec(QStringLiteral("INSERT INTO t VALUES ('b')")); });
        throw std::runtime_error("refused");
    }),
                 std::runtime_error);
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(db.exec(QStringLiteral("SELECT count(*) FROM t")).integer(0, 0), 0);
    db.transaction([&] { db.exec(QStringLiteral("INSERT INTO t VALUES ('a')")); });
    EXPECT_EQ(db.exec(QStringLiteral("SELECT count(*) FROM t")).integer(0, 0), 1);
}

// A read-only transaction returns once its COMMIT is sent; that reply is read with the next
// statement, which must neither inherit the transaction nor take the blame for it.
TEST(PostgresConnection, AReadOnlyTransactionEndsWithoutWaitingForItsCommit)
{
    const QString url = testsupport::PostgresCluster::shared().createDatabase();
    PostgresConnection db(url, QStringLiteral("documents"));
    PostgresConnection other(url, QStringLiteral("documents"));
    db.exec(QStringLiteral("CREATE TABLE t(id text PRIMARY KEY)"));
    const qint64 backend = db.exec(QStringLiteral("SELECT pg_backend_pid()")).integer(0, 0);

    const auto readCount = [&] {
        qint64 count = -1;
        db.transaction([&] { count = db.exec(QStringLiteral("SELECT count(*) FROM t")).integer(0, 0); }, "REPEATABLE READ READ ONLY");
        return count;
    };
    EXPECT_EQ(readCount(), 0);
    EXPECT_FALSE(db.inTransaction());
    // The server ends the transaction without being asked again: nothing holds its snapshot.
    EXPECT_TRUE(testsupport::waitUntil([&] {
        return other.exec(QStringLiteral("SELECT state FROM pg_stat_activity WHERE pid = $1"), {backend}).text(0, 0) == QStringLiteral("idle");
    }));
    // The next read sees what was committed since, in a transaction of its own.
    other.exec(QStringLiteral("INSERT INTO t VALUES ('a')"));
    EXPECT_EQ(readCount(), 1);
    // A failure after it is the failing statement's own; a write transaction after it commits.
    EXPECT_EQ(failureCode([&] { db.exec(QStringLiteral("INSERT INTO t VALUES ('a')")); }), QStringLiteral("already-exists"));
    readCount();
    db.transaction([&] { db.exec(QStringLiteral("INSERT INTO t VALUES ('b')")); });
    EXPECT_EQ(other.exec(QStringLiteral("SELECT count(*) FROM t")).integer(0, 0), 2);
}

// A transaction-local setting rides with the next statement of its transaction; with none after
// it, it is never sent (a value the server would refuse shows which).
TEST(PostgresConnection, ATransactionLocalSettingGoesOutOnlyWithAStatementAfterIt)
{
    PostgresConnection db(testsupport::PostgresCluster::shared().createDatabase(), QStringLiteral("documents"));
    const QString name = QStringLiteral("plan_cache_mode");
    const auto shown = [&] { return db.exec(QStringLiteral("SHOW plan_cache_mode")).text(0, 0); };
    const QString own = shown();
    db.transaction(
        [&] {
            db.deferLocalSetting(name, QStringLiteral("force_generic_plan"));
            EXPECT_EQ(shown(), QStringLiteral("force_generic_plan"));
            db.deferLocalSetting(name, own);
            EXPECT_EQ(shown(), own);
            db.deferLocalSetting(name, QStringLiteral("no such mode"));
        },
        "REPEATABLE READ READ ONLY");
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(shown(), own);

    EXPECT_THROW(db.transaction([&] {
        db.deferLocalSetting(name, QStringLiteral("no such mode"));
        db.exec(QStringLiteral("SELECT 1"));
    }),
                 BackEndException);
    // A setting the transaction kept is undone with it.
    db.transaction([&] {
        db.deferLocalSetting(name, QStringLiteral("force_generic_plan"));
        db.exec(QStringLiteral("SELECT 1"));
    });
    EXPECT_EQ(shown(), own);
}

TEST(PostgresConnection, PasswordsNeverAppearInLocationsOrMessages)
{
    struct Case {
        const char *url;
        const char *expected;
    };
    const Case cases[] = {
        {"postgresql://korv:hunter2@db.example:5432/firm", "postgresql://korv:***@db.example:5432/firm"},
        {"host=db user=korv password=hunter2 dbname=firm", "host=db user=korv password=*** dbname=firm"},
        {"host=db password='hun ter2' dbname=firm", "host=db password=*** dbname=firm"},
        {"postgresql://db/firm?user=korv&password=hunter2&sslmode=require", "postgresql://db/firm?user=korv&password=***&sslmode=require"},
        {"postgresql://korv@db/firm", "postgresql://korv@db/firm"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PostgresConnection::redacted(QString::fromLatin1(c.url)), QString::fromLatin1(c.expected)) << c.url;

    try {
        PostgresConnection(QStringLiteral("host=/nonexistent-folder dbname=x user=y password=hunter2 connect_timeout=2"), QStringLiteral("accounts"));
        FAIL() << "connected";
    } catch (const BackEndException &e) {
        EXPECT_FALSE(e.message().contains(QStringLiteral("hunter2"))) << e.message().toStdString();
    }
}

TEST(PostgresSchema, MigratesOnceAndRefusesANewerSchema)
{
    const QString url = testsupport::PostgresCluster::shared().createDatabase();
    PostgresConnection db(url, QStringLiteral("documents"));
    const QStringList first{QStringLiteral("CREATE TABLE a(x int)")};
    PostgresSchema::migrate(db, QStringLiteral("documents"), first);
    EXPECT_EQ(PostgresSchema::version(db, QStringLiteral("documents")), 1);
    // Again: nothing to do (a second CREATE TABLE would fail).
    PostgresSchema::migrate(db, QStringLiteral("documents"), first);

    const QStringList second{QStringLiteral("CREATE TABLE a(x int)"), QStringLiteral("ALTER TABLE a ADD COLUMN y int")};
    PostgresSchema::migrate(db, QStringLiteral("documents"), second);
    EXPECT_EQ(PostgresSchema::version(db, QStringLiteral("documents")), 2);
    EXPECT_EQ(PostgresSchema::version(db, QStringLiteral("accounts")), std::nullopt);

    // A server that knows only the first version must not touch the newer layout.
    EXPECT_EQ(failureCode([&] { PostgresSchema::migrate(db, QStringLiteral("documents"), first); }), QStringLiteral("failed-precondition"));

    // A failing migration leaves the version where it was.
    const QStringList broken{second[0], second[1], QStringLiteral("ALTER TABLE missing ADD COLUMN z int")};
    EXPECT_NE(failureCode([&] { PostgresSchema::migrate(db, QStringLiteral("documents"), broken); }), QStringLiteral("none"));
    EXPECT_EQ(PostgresSchema::version(db, QStringLiteral("documents")), 2);
}

TEST(PostgresConnection, NotificationsWakeTheListeningConnection)
{
    const QString url = testsupport::PostgresCluster::shared().createDatabase();
    PostgresConnection listener(url, QStringLiteral("documents"));
    PostgresConnection writer(url, QStringLiteral("documents"));
    listener.listen(QStringLiteral("korvaline changes"));
    EXPECT_TRUE(listener.takeNotifications().isEmpty());
    writer.exec(QStringLiteral("SELECT pg_notify($1, $2)"), {QStringLiteral("korvaline changes"), QStringLiteral("42")});
    QStringList payloads;
    ASSERT_TRUE(testsupport::waitUntil([&] {
        payloads += listener.takeNotifications();
        return !payloads.isEmpty();
    }));
    EXPECT_EQ(payloads, QStringList{QStringLiteral("42")});
    EXPECT_GE(listener.socket(), 0);
}

} // namespace
