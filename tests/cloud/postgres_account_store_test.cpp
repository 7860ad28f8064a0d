#include "tests/cloud/store_test_support.h"
#include "tests/support/postgres_cluster.h"

#include "cloud/back_end_exception.h"
#include "cloud/postgres/postgres_account_store.h"
#include "cloud/postgres/postgres_connection.h"
#include "cloud/postgres/postgres_storage.h"
#include "cloud/storage_factory.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <thread>
#include <tuple>
#include <vector>

namespace {

using cloud::AccountStore;
using cloud::BackEndException;
using cloud::PostgresAccountStore;

using storetest::failureCode;

AccountStore::Account account(const QString &uid, const QString &email)
{
    AccountStore::Account a;
    a.uid = uid;
    a.email = email;
    a.passwordHash = QByteArray("hash\0with\xff" "bytes", 15);
    a.createdAtMs = 1000;
    return a;
}

AccountStore::Session session(const QByteArray &refresh, const QString &uid)
{
    AccountStore::Session s;
    s.refreshDigest = refresh;
    s.uid = uid;
    s.authTimeMs = 10;
    s.idTokenDigest = refresh + QByteArray("-id\0", 4);
    s.idTokenExpiresAtMs = 20;
    s.createdAtMs = 5;
    s.lastUsedAtMs = 6;
    return s;
}

class PostgresAccountStoreTest : public ::testing::Test {
protected:
    QString url = testsupport::PostgresCluster::shared().createDatabase();
    QTemporaryDir keys;
    QString keyFile = keys.filePath(QStringLiteral("token.key"));
    std::shared_ptr<PostgresAccountStore> store = PostgresAccountStore::open(url, keyFile);
};

TEST_F(PostgresAccountStoreTest, AccountsAreFoundByUidEmailAndLiveSessionOnly)
{
    EXPECT_TRUE(store->insertAccount(account(QStringLiteral("u1"), QStringLiteral("a@firm.test"))));
    AccountStore::Account anonymous = account(QStringLiteral("u2"), QString());
    anonymous.passwordHash.clear();
    EXPECT_TRUE(store->insertAccount(anonymous));
    // Two accounts without an address do not collide; a taken address or uid does.
    EXPECT_TRUE(store->insertAccount(account(QStringLiteral("u3"), QString())));
    EXPECT_FALSE(store->insertAccount(account(QStringLiteral("u4"), QStringLiteral("a@firm.test"))));
    EXPECT_FALSE(store->insertAccount(account(QStringLiteral("u1"), QStringLiteral("other@firm.test"))));

    const auto found = store->accountByEmail(QStringLiteral("a@firm.test"));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->uid, QStringLiteral("u1"));
    EXPECT_EQ(found->passwordHash, account(QString(), QString()).passwordHash);
    EXPECT_EQ(found->passwordChangedAtMs, 1000);
    EXPECT_FALSE(store->accountByEmail(QString()));
    ASSERT_TRUE(store->accountByUid(QStringLiteral("u2")));
    EXPECT_TRUE(store->accountByUid(QStringLiteral("u2"))->email.isEmpty());
    EXPECT_TRUE(store->accountByUid(QStringLiteral("u2"))->passwordHash.isEmpty());
    EXPECT_EQ(store->accountByUid(QStringLiteral("u2"))->passwordChangedAtMs, 0);

    store->setPasswordHash(QStringLiteral("u1"), QByteArray("new"), 2000);
    store->setEmailVerified(QStringLiteral("u1"), true);
    store->setDisabled(QStringLiteral("u1"), true);
    store->setLastSignIn(QStringLiteral("u1"), 3000);
    const auto changed = store->accountByUid(QStringLiteral("u1"));
    EXPECT_EQ(changed->passwordHash, QByteArray("new"));
    EXPECT_EQ(changed->passwordChangedAtMs, 2000);
    EXPECT_TRUE(changed->emailVerified);
    EXPECT_TRUE(changed->disabled);

    const QByteArray refresh("\0refresh", 8);
    store->insertSession(session(refresh, QStringLiteral("u1")));
    ASSERT_TRUE(store->accountBySession(refresh));
    EXPECT_EQ(store->accountBySession(refresh)->uid, QStringLiteral("u1"));
    store->deleteSession(refresh);
    EXPECT_FALSE(store->accountBySession(refresh));
    EXPECT_FALSE(store->accountBySession(QByteArray()));
}

TEST_F(PostgresAccountStoreTest, ADeletedAccountTakesItsSessionsAndCodesAndNeverComesBack)
{
    const QString uid = QStringLiteral("gone");
    ASSERT_TRUE(store->insertAccount(account(uid, QStringLiteral("gone@firm.test"))));
    store->insertSession(session("s1", uid));
    store->insertActionCode({QByteArray("code"), QStringLiteral("reset"), uid, QStringLiteral("gone@firm.test"), 99});
    store->deleteAccount(uid, 500);
    EXPECT_TRUE(store->isDeleted(uid));
    EXPECT_FALSE(store->accountByUid(uid));
    EXPECT_FALSE(store->sessionByRefreshDigest("s1"));
    EXPECT_FALSE(store->actionCode("code"));
    // The address is free again, the uid is not.
    EXPECT_FALSE(store->insertAccount(account(uid, QStringLiteral("new@firm.test"))));
    EXPECT_TRUE(store->insertAccount(account(QStringLiteral("fresh"), QStringLiteral("gone@firm.test"))));
    // Deleting twice keeps one tombstone.
    store->deleteAccount(uid, 600);
    EXPECT_FALSE(store->isDeleted(QStringLiteral("fresh")));
}

TEST_F(PostgresAccountStoreTest, SessionsAreFoundByEitherDigestAndEndedAllButOne)
{
    const QString uid = QStringLiteral("u1");
    for (const QByteArray &digest : {QByteArray("a"), QByteArray("b"), QByteArray("c")})
        store->insertSession(session(digest, uid));
    store->insertSession(session("other", QStringLiteral("u2")));
    // A refresh digest is one session: another with it is refused.
    EXPECT_EQ(failureCode([&] { store->insertSession(session("a", uid)); }), QStringLiteral("already-exists"));

    const auto byId = store->sessionByIdTokenDigest(QByteArray("b-id\0", 5));
    ASSERT_TRUE(byId);
    EXPECT_EQ(byId->refreshDigest, QByteArray("b"));
    EXPECT_EQ(byId->authTimeMs, 10);
    EXPECT_EQ(byId->createdAtMs, 5);
    EXPECT_EQ(byId->lastUsedAtMs, 6);

    store->setSessionIdToken("b", "b2", 40);
    store->setSessionAuthTime("b", 30);
    store->setSessionLastUsed("b", 35);
    EXPECT_FALSE(store->sessionByIdTokenDigest(QByteArray("b-id\0", 5)));
    const auto refreshed = store->sessionByRefreshDigest("b");
    EXPECT_EQ(refreshed->idTokenDigest, QByteArray("b2"));
    EXPECT_EQ(refreshed->idTokenExpiresAtMs, 40);
    EXPECT_EQ(refreshed->authTimeMs, 30);
    EXPECT_EQ(refreshed->lastUsedAtMs, 35);

    store->deleteSessionsOf(uid, "b");
    EXPECT_FALSE(store->sessionByRefreshDigest("a"));
    EXPECT_TRUE(store->sessionByRefreshDigest("b"));
    EXPECT_FALSE(store->sessionByRefreshDigest("c"));
    store->deleteSessionsOf(uid, QByteArray());
    EXPECT_FALSE(store->sessionByRefreshDigest("b"));
    EXPECT_TRUE(store->sessionByRefreshDigest("other"));
}

// The look-up every request makes answers in one statement what the session's and the
// account's own look-ups answer together, the disabled flag and the stored bytes included.
TEST_F(PostgresAccountStoreTest, TheSessionWithItsAccountIsWhatTheTwoLookUpsFind)
{
    ASSERT_TRUE(store->insertAccount(account(QStringLiteral("u1"), QStringLiteral("a@firm.test"))));
    store->setEmailVerified(QStringLiteral("u1"), true);
    store->setPasswordHash(QStringLiteral("u1"), QByteArray("h\0\xff", 3), 2000);
    ASSERT_TRUE(store->insertAccount(account(QStringLiteral("off"), QString())));
    store->setDisabled(QStringLiteral("off"), true);
    store->insertSession(session("s1", QStringLiteral("u1")));
    store->insertSession(session("s2", QStringLiteral("off")));
    // A session whose account is gone finds nothing.
    store->insertSession(session("s3", QStringLiteral("nobody")));

    const auto same = [](const auto &joined, const auto &apart) {
        ASSERT_EQ(joined.has_value(), apart.has_value());
        if (!joined)
            return;
        const auto &[session, account] = *joined;
        const auto &[expectedSession, expectedAccount] = *apart;
        EXPECT_EQ(std::tie(session.refreshDigest, session.uid, session.authTimeMs, session.idTokenDigest, session.idTokenExpiresAtMs,
                           session.createdAtMs, session.lastUsedAtMs),
                  std::tie(expectedSession.refreshDigest, expectedSession.uid, expectedSession.authTimeMs, expectedSession.idTokenDigest,
                           expectedSession.idTokenExpiresAtMs, expectedSession.createdAtMs, expectedSession.lastUsedAtMs));
        EXPECT_EQ(std::tie(account.uid, account.email, account.passwordHash, account.emailVerified, account.disabled, account.createdAtMs,
                           account.passwordChangedAtMs),
                  std::tie(expectedAccount.uid, expectedAccount.email, expectedAccount.passwordHash, expectedAccount.emailVerified,
                           expectedAccount.disabled, expectedAccount.createdAtMs, expectedAccount.passwordChangedAtMs));
    };
    const struct {
        QByteArray digest;
        bool found;
    } cases[] = {{session("s1", {}).idTokenDigest, true}, {session("s2", {}).idTokenDigest, true}, {session("s3", {}).idTokenDigest, false},
                 {QByteArray("unknown"), false}, {QByteArray(), false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.digest.toHex().toStdString());
        const auto joined = store->sessionAndAccountByIdTokenDigest(c.digest);
        EXPECT_EQ(joined.has_value(), c.found);
        same(joined, store->AccountStore::sessionAndAccountByIdTokenDigest(c.digest));
    }
    EXPECT_TRUE(store->sessionAndAccountByIdTokenDigest(session("s2", {}).idTokenDigest)->second.disabled);
    store->deleteSession("s1");
    EXPECT_FALSE(store->sessionAndAccountByIdTokenDigest(session("s1", {}).idTokenDigest));
}

TEST_F(PostgresAccountStoreTest, AnActionCodeIsTakenOnceAcrossServers)
{
    // Two stores are two servers: racing for the same codes, each code goes to exactly one.
    std::shared_ptr<PostgresAccountStore> other = PostgresAccountStore::open(url, keyFile);
    constexpr int kCodes = 40;
    for (int i = 0; i < kCodes; ++i)
        store->insertActionCode({QByteArray::number(i), QStringLiteral("verify"), QStringLiteral("u"), QStringLiteral("u@firm.test"), 100});
    std::atomic<int> taken{0};
    auto race = [&](PostgresAccountStore &s) {
        for (int i = 0; i < kCodes; ++i) {
            if (const auto code = s.takeActionCode(QByteArray::number(i))) {
                EXPECT_EQ(code->email, QStringLiteral("u@firm.test"));
                ++taken;
            }
        }
    };
    std::thread first([&] { race(*store); });
    std::thread second([&] { race(*other); });
    first.join();
    second.join();
    EXPECT_EQ(taken.load(), kCodes);

    store->insertActionCode({QByteArray("old"), QStringLiteral("reset"), QStringLiteral("u"), QString(), 50});
    store->insertActionCode({QByteArray("new"), QStringLiteral("reset"), QStringLiteral("u"), QString(), 150});
    store->insertActionCode({QByteArray("mail"), QStringLiteral("verify"), QStringLiteral("u"), QString(), 150});
    store->purgeExpiredActionCodes(50);
    EXPECT_FALSE(store->actionCode("old"));
    EXPECT_TRUE(store->actionCode("new"));
    store->deleteActionCodes(QStringLiteral("u"), QStringLiteral("reset"));
    EXPECT_FALSE(other->actionCode("new"));
    EXPECT_TRUE(other->actionCode("mail"));
}

TEST_F(PostgresAccountStoreTest, FailuresAndWindowsCountAcrossServersWithoutLosingOne)
{
    const QString email = QStringLiteral("a@firm.test");
    EXPECT_EQ(store->failures(email).count, 0);
    store->setFailures(email, {3, 100, 900});
    store->setFailures(email, {4, 100, 1000});
    const auto failures = store->failures(email);
    EXPECT_EQ(failures.count, 4);
    EXPECT_EQ(failures.firstAtMs, 100);
    EXPECT_EQ(failures.lockedUntilMs, 1000);
    store->clearFailures(email);
    EXPECT_EQ(store->failures(email).count, 0);

    // Window of 100 ms starting at 1000: counts within it, starts again after it.
    EXPECT_EQ(store->countInWindow(QStringLiteral("k"), 1000, 100, false), 0);
    EXPECT_EQ(store->countInWindow(QStringLiteral("k"), 1000, 100, true), 1);
    EXPECT_EQ(store->countInWindow(QStringLiteral("k"), 1099, 100, true), 2);
    EXPECT_EQ(store->countInWindow(QStringLiteral("k"), 1099, 100, false), 2);
    EXPECT_EQ(store->countInWindow(QStringLiteral("k"), 1100, 100, true), 1);

    // A read-then-write from two servers at once loses no event: the budget of a source holds
    // across servers.
    std::shared_ptr<PostgresAccountStore> other = PostgresAccountStore::open(url, keyFile);
    constexpr int kEach = 50;
    auto count = [&](PostgresAccountStore &s) {
        for (int i = 0; i < kEach; ++i)
            s.countInWindow(QStringLiteral("spray"), 5000, 1000000, true);
    };
    std::thread first([&] { count(*store); });
    std::thread second([&] { count(*other); });
    std::thread third([&] { count(*store); });
    first.join();
    second.join();
    third.join();
    EXPECT_EQ(other->countInWindow(QStringLiteral("spray"), 5000, 1000000, false), 3 * kEach);
}

TEST_F(PostgresAccountStoreTest, ATransactionNestsAndRollsBackWhole)
{
    EXPECT_THROW(store->transaction([&] {
        store->insertAccount(account(QStringLiteral("u1"), QStringLiteral("a@firm.test")));
        store->transaction([&] { store->setFailures(QStringLiteral("a@firm.test"), {1, 1, 1}); });
        store->countInWindow(QStringLiteral("k"), 1, 100, true);
        throw std::runtime_error("refused");
    }),
                 std::runtime_error);
    EXPECT_FALSE(store->accountByUid(QStringLiteral("u1")));
    EXPECT_EQ(store->failures(QStringLiteral("a@firm.test")).count, 0);
    EXPECT_EQ(store->countInWindow(QStringLiteral("k"), 1, 100, false), 0);

    // A failing statement inside rolls back the statements before it.
    EXPECT_EQ(failureCode([&] {
        store->transaction([&] {
            store->insertAccount(account(QStringLiteral("u2"), QStringLiteral("b@firm.test")));
            store->insertSession(session("s", QStringLiteral("u2")));
            store->insertSession(session("s", QStringLiteral("u2")));
        });
    }),
              QStringLiteral("already-exists"));
    EXPECT_FALSE(store->accountByUid(QStringLiteral("u2")));
    // And the store goes on working.
    EXPECT_TRUE(store->insertAccount(account(QStringLiteral("u2"), QStringLiteral("b@firm.test"))));
}

TEST_F(PostgresAccountStoreTest, ServersNamingOneKeyFileSignAlikeAndTheKeyIsNotInTheDatabase)
{
    const QByteArray key = store->signingKey();
    EXPECT_EQ(key.size(), 32);
    EXPECT_EQ(QFile(keyFile).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther),
              QFileDevice::Permissions());
    // A second server, made through the factory as the server makes it.
    cloud::registerPostgresStorage();
    cloud::setPostgresSigningKeyFile(keyFile);
    const auto other = cloud::StorageFactory::accountStore(QStringLiteral("postgresql"), url);
    EXPECT_EQ(other->signingKey(), key);

    // Nothing in the database holds the key's bytes: a dump of it is no copy of the key.
    const QString hex = QString::fromLatin1(key.toHex());
    const QString database = url.section(QStringLiteral("dbname="), 1).section(QLatin1Char(' '), 0, 0);
    store->insertAccount(account(QStringLiteral("u1"), QStringLiteral("a@firm.test")));
    const QString dump = testsupport::PostgresCluster::shared().psql(
        database, QStringLiteral("SELECT string_agg(t::text, ' ') FROM (SELECT row_to_json(x)::text AS t FROM auth_accounts x"
                                 " UNION ALL SELECT table_name::text FROM information_schema.tables WHERE table_schema = 'public') t"));
    EXPECT_FALSE(dump.contains(hex, Qt::CaseInsensitive));
    EXPECT_FALSE(dump.contains(QStringLiteral("meta")));

    // A store whose deployment names no key file says so instead of making up a key.
    cloud::setPostgresSigningKeyFile(QString());
    const auto keyless = cloud::StorageFactory::accountStore(QStringLiteral("postgresql"), url);
    EXPECT_EQ(failureCode([&] { keyless->signingKey(); }), QStringLiteral("failed-precondition"));
}

TEST_F(PostgresAccountStoreTest, ANewerSchemaIsRefused)
{
    const QString database = url.section(QStringLiteral("dbname="), 1).section(QLatin1Char(' '), 0, 0);
    testsupport::PostgresCluster::shared().psql(database, QStringLiteral("UPDATE korvaline_schema SET version = 99 WHERE component = 'accounts'"));
    EXPECT_EQ(failureCode([&] { PostgresAccountStore::open(url, keyFile); }), QStringLiteral("failed-precondition"));
}

TEST(PostgresAccountStoreRoles, WorksWithARoleThatOwnsOnlyItsSchema)
{
    // What the README tells the administrator to run as the superuser.
    testsupport::PostgresCluster &cluster = testsupport::PostgresCluster::shared();
    const QString url = cluster.createDatabase(QStringLiteral("least"));
    const QString database = url.section(QStringLiteral("dbname="), 1).section(QLatin1Char(' '), 0, 0);
    cluster.psql(database, QStringLiteral("DO $$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'korvaline_server')"
                                          " THEN CREATE ROLE korvaline_server LOGIN; END IF; END $$;"
                                          "CREATE SCHEMA korvaline AUTHORIZATION korvaline_server;"
                                          "REVOKE ALL ON SCHEMA public FROM PUBLIC;"
                                          "REVOKE ALL ON DATABASE ") + database + QStringLiteral(" FROM PUBLIC;"
                                          "GRANT CONNECT ON DATABASE ") + database + QStringLiteral(" TO korvaline_server;"));
    const QString serverUrl = cluster.connectionString(database, QStringLiteral("korvaline_server")) + QStringLiteral(" options='-c search_path=korvaline'");
    QTemporaryDir keys;
    const auto store = PostgresAccountStore::open(serverUrl, keys.filePath(QStringLiteral("k")));
    ASSERT_TRUE(store->insertAccount(account(QStringLiteral("u1"), QStringLiteral("a@firm.test"))));
    EXPECT_TRUE(store->accountByEmail(QStringLiteral("a@firm.test")));
    EXPECT_EQ(cluster.psql(database, QStringLiteral("SELECT count(*) FROM pg_tables WHERE schemaname = 'korvaline' AND tableowner = 'korvaline_server'")).toInt(),
              7);
    EXPECT_EQ(cluster.psql(database, QStringLiteral("SELECT count(*) FROM pg_tables WHERE schemaname = 'public'")).toInt(), 0);
    // The role reaches nothing outside its schema.
    cloud::PostgresConnection asServer(serverUrl, QStringLiteral("accounts"));
    EXPECT_NE(failureCode([&] { asServer.exec(QStringLiteral("CREATE TABLE public.intruder(x int)")); }), QStringLiteral("none"));
}

} // namespace
