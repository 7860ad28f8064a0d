/*
 * Keeps accounts, sessions, action codes, sign-in failures, tombstones and rate counters in
 * PostgreSQL, sending values as bound parameters and turning rows back into the AccountStore
 * structs by column position. The calls share one connection, so they lock mutex_ first; it is
 * recursive, which lets methods be called from the work given to transaction(). Simple changes
 * rely on a single statement being atomic, while work that must not interleave with other
 * processes goes through transaction() and its advisory lock. The token key stays outside the
 * database, in a file whose path is set process-wide before a store is opened.
 */
#include "cloud/postgres/postgres_account_store.h"

#include "cloud/back_end_exception.h"
#include "cloud/key_file.h"
#include "cloud/postgres/postgres_storage.h"

#include <QMutex>

#include <sodium.h>

namespace cloud {

namespace {

const QString kAccountsPlugin = QStringLiteral("accounts");

// Taken by every write transaction of the accounts, in every process on the database.
constexpr const char *kAccountsWriteLock = "SELECT pg_advisory_xact_lock(7303014, 1)";

// The steps given to PostgresSchema::migrate when a store opens. No foreign key ties sessions or
// action codes to an account, so deleteAccount has to remove those rows itself. The e-mail and the
// ID token digest are UNIQUE but may be NULL: PostgreSQL accepts many NULLs in such a column but
// only one empty value, which is why the writers store NULL for an empty one.
const QStringList &accountMigrations()
{
    static const QStringList steps{
        QStringLiteral("CREATE TABLE auth_accounts ("
                       " uid text PRIMARY KEY,"
                       " email text UNIQUE,"
                       " password_hash bytea,"
                       " email_verified boolean NOT NULL DEFAULT false,"
                       " disabled boolean NOT NULL DEFAULT false,"
                       " created_at bigint NOT NULL,"
                       " last_sign_in_at bigint,"
                       " password_changed_at bigint NOT NULL DEFAULT 0);"
                       "CREATE TABLE auth_sessions ("
                       " refresh_digest bytea PRIMARY KEY,"
                       " uid text NOT NULL,"
                       " auth_time bigint NOT NULL,"
                       " id_token_digest bytea UNIQUE,"
                       " id_token_expires_at bigint NOT NULL DEFAULT 0,"
                       " created_at bigint NOT NULL DEFAULT 0,"
                       " last_used_at bigint NOT NULL DEFAULT 0);"
                       "CREATE INDEX auth_sessions_by_uid ON auth_sessions(uid);"
                       "CREATE TABLE auth_action_codes ("
                       " digest bytea PRIMARY KEY,"
                       " purpose text NOT NULL,"
                       " uid text NOT NULL,"
                       " email text NOT NULL,"
                       " expires_at bigint NOT NULL);"
                       "CREATE INDEX auth_action_codes_by_uid ON auth_action_codes(uid, purpose);"
                       "CREATE INDEX auth_action_codes_by_expiry ON auth_action_codes(expires_at);"
                       "CREATE TABLE auth_sign_in_failures ("
                       " email text PRIMARY KEY,"
                       " count integer NOT NULL,"
                       " first_at bigint NOT NULL,"
                       " locked_until bigint NOT NULL);"
                       "CREATE TABLE auth_deleted_accounts ("
                       " uid text PRIMARY KEY,"
                       " deleted_at bigint NOT NULL);"
                       "CREATE TABLE auth_rate_counters ("
                       " key text PRIMARY KEY,"
                       " count integer NOT NULL,"
                       " window_start bigint NOT NULL);"),
    };
    return steps;
}

// readAccount reads these by position, 0 to 6, so a change of order here must be made there too,
// and in the joined queries that spell the same columns out with a table alias.
const char *const kAccountColumns = "uid, email, password_hash, email_verified, disabled, created_at, password_changed_at";
// The same contract with readSession. The length of seven also fixes where the account starts in
// the row of sessionAndAccountByIdTokenDigest.
const char *const kSessionColumns = "refresh_digest, uid, auth_time, id_token_digest, id_token_expires_at, created_at, last_used_at";

// Only a null array becomes SQL NULL; an empty array that is not null is sent as a value of zero
// bytes. Callers that need every empty digest to mean "none" test isEmpty() themselves.
PostgresParam bytesParam(const QByteArray &value)
{
    return value.isNull() ? PostgresParam::null() : PostgresParam::binary(value);
}

// `at`: the column the row's fields start at (a joined row holds a session's, then an account's).
AccountStore::Account readAccount(const PostgresResult &r, int at = 0)
{
    AccountStore::Account a;
    a.uid = r.text(0, at + 0);
    // The address and the password hash are the two columns that may be NULL, so they are tested
    // before being read; the table declares the others NOT NULL or, for the uid, the primary key.
    a.email = r.isNull(0, at + 1) ? QString() : r.text(0, at + 1);
    a.passwordHash = r.isNull(0, at + 2) ? QByteArray() : r.bytes(0, at + 2);
    a.emailVerified = r.boolean(0, at + 3);
    a.disabled = r.boolean(0, at + 4);
    a.createdAtMs = r.integer(0, at + 5);
    a.passwordChangedAtMs = r.integer(0, at + 6);
    return a;
}

// Reads row 0, so the caller must have checked rows() first. Only the ID token digest can be NULL
// here, for a session without an ID token, and it becomes an empty array.
AccountStore::Session readSession(const PostgresResult &r, int at = 0)
{
    AccountStore::Session s;
    s.refreshDigest = r.bytes(0, at + 0);
    s.uid = r.text(0, at + 1);
    s.authTimeMs = r.integer(0, at + 2);
    s.idTokenDigest = r.isNull(0, at + 3) ? QByteArray() : r.bytes(0, at + 3);
    s.idTokenExpiresAtMs = r.integer(0, at + 4);
    s.createdAtMs = r.integer(0, at + 5);
    s.lastUsedAtMs = r.integer(0, at + 6);
    return s;
}

// The positions follow both the SELECT of actionCode and the RETURNING list of takeActionCode, so
// the two lists must keep the same order.
AccountStore::ActionCode readActionCode(const PostgresResult &r)
{
    AccountStore::ActionCode c;
    c.digest = r.bytes(0, 0);
    c.purpose = r.text(0, 1);
    c.uid = r.text(0, 2);
    c.email = r.text(0, 3);
    c.expiresAtMs = r.integer(0, 4);
    return c;
}

// Serves sessions as well as accounts. It joins fixed fragments only; the values looked up travel
// separately as `$1`, which arg() leaves alone because it replaces `%` markers.
QString accountSelect(const char *columns, const char *rest)
{
    return QStringLiteral("SELECT %1 %2").arg(QLatin1String(columns), QLatin1String(rest));
}

} // namespace

std::shared_ptr<PostgresAccountStore> PostgresAccountStore::open(const QString &url, const QString &signingKeyFile)
{
    // sodium_init returns 1 when the library is already initialised, so opening another store
    // passes and only a negative result is a failure. It has to come before signingKey() can draw
    // a new key.
    if (sodium_init() < 0)
        throw BackEndException(kAccountsPlugin, QString::fromLatin1(codes::kUnavailable), QStringLiteral("The random source is not available"));
    // The constructor is private, so std::make_shared could not reach it.
    std::shared_ptr<PostgresAccountStore> store(new PostgresAccountStore(url, signingKeyFile));
    // Done before the store is handed out, so that no query runs ahead of the tables it needs.
    PostgresSchema::migrate(store->connection_, kAccountsPlugin, accountMigrations());
    return store;
}

PostgresAccountStore::PostgresAccountStore(const QString &url, QString signingKeyFile)
    // Every statement of the accounts names its rows by key (a digest, a uid, an e-mail).
    : connection_(url, kAccountsPlugin, PostgresConnection::Plans::KeptWhereNoWorse)
    , signingKeyFile_(std::move(signingKeyFile))
{
}

// Takes no lock of its own: callers hold mutex_ already, directly or through transaction().
PostgresResult PostgresAccountStore::exec(const char *sql, const std::vector<PostgresParam> &params)
{
    // Binary results: digests and hashes come back as their bytes, numbers without parsing.
    return connection_.exec(QString::fromLatin1(sql), params, true);
}

// mutex_ stays locked for the whole of `work`, so other threads wait until it ends, while calls
// from inside `work` on this thread lock it again and run on the same connection.
void PostgresAccountStore::transaction(const std::function<void()> &work)
{
    QMutexLocker lock(&mutex_);
    // With mutex_ held, an open transaction can only be one this same thread began further up the
    // stack.
    if (connection_.inTransaction()) {
        // Already inside: the outer transaction decides.
        work();
        return;
    }
    connection_.transaction([&] {
        // Comes before `work` so that whatever it reads is read with the lock held. PostgreSQL
        // releases the lock itself at commit or rollback, hence no unlock. Statements run outside
        // transaction() do not wait for it.
        connection_.exec(QString::fromLatin1(kAccountsWriteLock));
        work();
    });
}

std::optional<AccountStore::Account> PostgresAccountStore::accountByUid(const QString &uid)
{
    QMutexLocker lock(&mutex_);
    const PostgresResult r = connection_.exec(accountSelect(kAccountColumns, "FROM auth_accounts WHERE uid = $1"), {uid}, true);
    if (r.rows() == 0)
        return std::nullopt;
    return readAccount(r);
}

std::optional<AccountStore::Account> PostgresAccountStore::accountByEmail(const QString &email)
{
    // Accounts without an address hold NULL, which `=` never matches, so the answer is known
    // without a query.
    if (email.isEmpty())
        return std::nullopt;
    QMutexLocker lock(&mutex_);
    const PostgresResult r = connection_.exec(accountSelect(kAccountColumns, "FROM auth_accounts WHERE email = $1"), {email}, true);
    if (r.rows() == 0)
        return std::nullopt;
    return readAccount(r);
}

// The inner join yields no row when the session is unknown and also when its account is gone, so
// both cases answer nullopt. The refresh digest is the primary key, so there is at most one row.
std::optional<AccountStore::Account> PostgresAccountStore::accountBySession(const QByteArray &refreshDigest)
{
    if (refreshDigest.isEmpty())
        return std::nullopt;
    QMutexLocker lock(&mutex_);
    const PostgresResult r = exec("SELECT a.uid, a.email, a.password_hash, a.email_verified, a.disabled, a.created_at,"
                                  " a.password_changed_at FROM auth_sessions s JOIN auth_accounts a ON a.uid = s.uid"
                                  " WHERE s.refresh_digest = $1",
                                  {bytesParam(refreshDigest)});
    if (r.rows() == 0)
        return std::nullopt;
    return readAccount(r);
}

bool PostgresAccountStore::insertAccount(const Account &account)
{
    bool inserted = false;
    // Under the write lock: a deletion in another process cannot slip between the tombstone
    // check and the insert. A taken uid or address is no failure of the transaction, just false.
    transaction([&] {
        // A tombstone makes the SELECT produce no row, and a conflict on the uid or the address
        // skips the insert; both leave affected() at 0. password_changed_at starts at the creation
        // time if there is a password and at 0 otherwise: createdAtMs 5000 gives 5000 with a hash
        // and 0 without.
        const PostgresResult r = exec("INSERT INTO auth_accounts (uid, email, password_hash, email_verified, disabled, created_at,"
                                      " password_changed_at) SELECT $1, $2, $3, $4, $5, $6, $7"
                                      " WHERE NOT EXISTS (SELECT 1 FROM auth_deleted_accounts WHERE uid = $1)"
                                      " ON CONFLICT DO NOTHING",
                                      {account.uid, account.email.isEmpty() ? PostgresParam::null() : PostgresParam(account.email),
                                       bytesParam(account.passwordHash), account.emailVerified, account.disabled, account.createdAtMs,
                                       account.passwordHash.isEmpty() ? qint64(0) : account.createdAtMs});
        inserted = r.affected() == 1;
    });
    return inserted;
}

// The hash and its time change in one statement, so no reader sees one without the other. An
// unknown uid matches no row and nothing changes, as in the setters below. The account's sessions
// stay; ending them is a separate call to deleteSessionsOf.
void PostgresAccountStore::setPasswordHash(const QString &uid, const QByteArray &hash, qint64 atMs)
{
    QMutexLocker lock(&mutex_);
    exec("UPDATE auth_accounts SET password_hash = $2, password_changed_at = $3 WHERE uid = $1", {uid, bytesParam(hash), atMs});
}

void PostgresAccountStore::setEmailVerified(const QString &uid, bool verified)
{
    QMutexLocker lock(&mutex_);
    exec("UPDATE auth_accounts SET email_verified = $2 WHERE uid = $1", {uid, verified});
}

// Sets the flag and leaves the sessions in place. The session lookups that return an Account carry
// the flag, so acting on it is up to their caller.
void PostgresAccountStore::setDisabled(const QString &uid, bool disabled)
{
    QMutexLocker lock(&mutex_);
    exec("UPDATE auth_accounts SET disabled = $2 WHERE uid = $1", {uid, disabled});
}

void PostgresAccountStore::setLastSignIn(const QString &uid, qint64 atMs)
{
    QMutexLocker lock(&mutex_);
    exec("UPDATE auth_accounts SET last_sign_in_at = $2 WHERE uid = $1", {uid, atMs});
}

// The four statements take effect together or not at all. The tombstone is written even if the uid
// had no account, and insertAccount refuses that uid from then on; deleting again only renews
// deleted_at.
void PostgresAccountStore::deleteAccount(const QString &uid, qint64 atMs)
{
    transaction([&] {
        exec("DELETE FROM auth_sessions WHERE uid = $1", {uid});
        exec("DELETE FROM auth_action_codes WHERE uid = $1", {uid});
        exec("DELETE FROM auth_accounts WHERE uid = $1", {uid});
        exec("INSERT INTO auth_deleted_accounts (uid, deleted_at) VALUES ($1, $2)"
             " ON CONFLICT (uid) DO UPDATE SET deleted_at = EXCLUDED.deleted_at",
             {uid, atMs});
    });
}

// Looks at the tombstones, not the accounts, so a uid that never existed answers false.
bool PostgresAccountStore::isDeleted(const QString &uid)
{
    QMutexLocker lock(&mutex_);
    return exec("SELECT 1 FROM auth_deleted_accounts WHERE uid = $1", {uid}).rows() > 0;
}

// There is no ON CONFLICT here: PostgreSQL rejects a refresh or ID token digest that is already
// stored, instead of overwriting the earlier session.
void PostgresAccountStore::insertSession(const Session &session)
{
    QMutexLocker lock(&mutex_);
    exec("INSERT INTO auth_sessions (refresh_digest, uid, auth_time, id_token_digest, id_token_expires_at, created_at, last_used_at)"
         " VALUES ($1, $2, $3, $4, $5, $6, $7)",
         {bytesParam(session.refreshDigest), session.uid, session.authTimeMs,
          session.idTokenDigest.isEmpty() ? PostgresParam::null() : bytesParam(session.idTokenDigest), session.idTokenExpiresAtMs,
          session.createdAtMs, session.lastUsedAtMs});
}

// A null digest is sent as NULL, which `=` never matches, so it finds nothing without a test of
// its own.
std::optional<AccountStore::Session> PostgresAccountStore::sessionByRefreshDigest(const QByteArray &digest)
{
    QMutexLocker lock(&mutex_);
    const PostgresResult r = connection_.exec(accountSelect(kSessionColumns, "FROM auth_sessions WHERE refresh_digest = $1"), {bytesParam(digest)}, true);
    if (r.rows() == 0)
        return std::nullopt;
    return readSession(r);
}

// Expiry is not part of the lookup: a session whose ID token has run out is still returned, and
// the caller has to compare idTokenExpiresAtMs with its own clock.
std::optional<AccountStore::Session> PostgresAccountStore::sessionByIdTokenDigest(const QByteArray &digest)
{
    if (digest.isEmpty())
        return std::nullopt;
    QMutexLocker lock(&mutex_);
    const PostgresResult r = connection_.exec(accountSelect(kSessionColumns, "FROM auth_sessions WHERE id_token_digest = $1"), {bytesParam(digest)}, true);
    if (r.rows() == 0)
        return std::nullopt;
    return readSession(r);
}

std::optional<std::pair<AccountStore::Session, AccountStore::Account>> PostgresAccountStore::sessionAndAccountByIdTokenDigest(const QByteArray &digest)
{
    if (digest.isEmpty())
        return std::nullopt;
    QMutexLocker lock(&mutex_);
    // Asked at every request: one round trip, and the two rows as of one moment.
    const PostgresResult r = exec("SELECT s.refresh_digest, s.uid, s.auth_time, s.id_token_digest, s.id_token_expires_at, s.created_at,"
                                  " s.last_used_at, a.uid, a.email, a.password_hash, a.email_verified, a.disabled, a.created_at,"
                                  " a.password_changed_at FROM auth_sessions s JOIN auth_accounts a ON a.uid = s.uid"
                                  " WHERE s.id_token_digest = $1",
                                  {bytesParam(digest)});
    if (r.rows() == 0)
        return std::nullopt;
    // The session fills columns 0 to 6, so the account's uid is column 7, its password hash 9 and
    // password_changed_at 13. A column added to the session part of the SELECT moves this offset.
    return std::pair<Session, Account>(readSession(r), readAccount(r, 7));
}

void PostgresAccountStore::setSessionAuthTime(const QByteArray &refreshDigest, qint64 atMs)
{
    QMutexLocker lock(&mutex_);
    exec("UPDATE auth_sessions SET auth_time = $2 WHERE refresh_digest = $1", {bytesParam(refreshDigest), atMs});
}

// A session holds one ID token digest, so setting a new one makes the former stop matching at
// once. An empty digest clears the column to NULL, which any number of sessions may hold under the
// UNIQUE constraint.
void PostgresAccountStore::setSessionIdToken(const QByteArray &refreshDigest, const QByteArray &idTokenDigest, qint64 expiresAtMs)
{
    QMutexLocker lock(&mutex_);
    exec("UPDATE auth_sessions SET id_token_digest = $2, id_token_expires_at = $3 WHERE refresh_digest = $1",
         {bytesParam(refreshDigest), idTokenDigest.isEmpty() ? PostgresParam::null() : bytesParam(idTokenDigest), expiresAtMs});
}

void PostgresAccountStore::setSessionLastUsed(const QByteArray &refreshDigest, qint64 atMs)
{
    QMutexLocker lock(&mutex_);
    exec("UPDATE auth_sessions SET last_used_at = $2 WHERE refresh_digest = $1", {bytesParam(refreshDigest), atMs});
}

void PostgresAccountStore::deleteSession(const QByteArray &refreshDigest)
{
    QMutexLocker lock(&mutex_);
    exec("DELETE FROM auth_sessions WHERE refresh_digest = $1", {bytesParam(refreshDigest)});
}

// IS DISTINCT FROM treats NULL as an ordinary value. With sessions A, B and C, keeping B deletes A
// and C; with an empty `keep` every digest differs from NULL and all three go, whereas `<>` would
// yield NULL and delete none.
void PostgresAccountStore::deleteSessionsOf(const QString &uid, const QByteArray &keep)
{
    QMutexLocker lock(&mutex_);
    exec("DELETE FROM auth_sessions WHERE uid = $1 AND refresh_digest IS DISTINCT FROM $2",
         {uid, keep.isEmpty() ? PostgresParam::null() : bytesParam(keep)});
}

void PostgresAccountStore::insertActionCode(const ActionCode &code)
{
    QMutexLocker lock(&mutex_);
    exec("INSERT INTO auth_action_codes (digest, purpose, uid, email, expires_at) VALUES ($1, $2, $3, $4, $5)",
         {bytesParam(code.digest), code.purpose, code.uid, code.email, code.expiresAtMs});
}

// Looks at a code without using it up; takeActionCode is the call that consumes it. Neither tests
// expires_at, so the caller must check expiresAtMs.
std::optional<AccountStore::ActionCode> PostgresAccountStore::actionCode(const QByteArray &digest)
{
    QMutexLocker lock(&mutex_);
    const PostgresResult r = exec("SELECT digest, purpose, uid, email, expires_at FROM auth_action_codes WHERE digest = $1", {bytesParam(digest)});
    if (r.rows() == 0)
        return std::nullopt;
    return readActionCode(r);
}

std::optional<AccountStore::ActionCode> PostgresAccountStore::takeActionCode(const QByteArray &digest)
{
    QMutexLocker lock(&mutex_);
    // One statement: of two servers taking the same code at once, only one gets its row back.
    const PostgresResult r = exec("DELETE FROM auth_action_codes WHERE digest = $1 RETURNING digest, purpose, uid, email, expires_at",
                                  {bytesParam(digest)});
    if (r.rows() == 0)
        return std::nullopt;
    return readActionCode(r);
}

void PostgresAccountStore::deleteActionCodes(const QString &uid, const QString &purpose)
{
    QMutexLocker lock(&mutex_);
    exec("DELETE FROM auth_action_codes WHERE uid = $1 AND purpose = $2", {uid, purpose});
}

// The bound is inclusive: at nowMs 1000, codes expiring at 999 and 1000 are deleted and one
// expiring at 1001 stays.
void PostgresAccountStore::purgeExpiredActionCodes(qint64 nowMs)
{
    QMutexLocker lock(&mutex_);
    exec("DELETE FROM auth_action_codes WHERE expires_at <= $1", {nowMs});
}

// An address without a row gets a default Failures, so one that never failed and one that was
// cleared look alike to the caller.
AccountStore::Failures PostgresAccountStore::failures(const QString &email)
{
    QMutexLocker lock(&mutex_);
    const PostgresResult r = exec("SELECT count, first_at, locked_until FROM auth_sign_in_failures WHERE email = $1", {email});
    Failures f;
    if (r.rows() > 0) {
        f.count = int(r.integer(0, 0));
        f.firstAtMs = r.integer(0, 1);
        f.lockedUntilMs = r.integer(0, 2);
    }
    return f;
}

// Replaces the whole record and adds nothing up. A caller that reads failures(), raises the count
// and writes it back needs both calls inside one transaction(), or parallel attempts could
// overwrite each other's count.
void PostgresAccountStore::setFailures(const QString &email, const Failures &failures)
{
    QMutexLocker lock(&mutex_);
    exec("INSERT INTO auth_sign_in_failures (email, count, first_at, locked_until) VALUES ($1, $2, $3, $4)"
         " ON CONFLICT (email) DO UPDATE SET count = EXCLUDED.count, first_at = EXCLUDED.first_at,"
         " locked_until = EXCLUDED.locked_until",
         {email, failures.count, failures.firstAtMs, failures.lockedUntilMs});
}

void PostgresAccountStore::clearFailures(const QString &email)
{
    QMutexLocker lock(&mutex_);
    exec("DELETE FROM auth_sign_in_failures WHERE email = $1", {email});
}

// Counts in fixed windows: the first counted call starts one, and later calls do not move its
// start. With windowMs 60000 and a start of 1000, a call at 60999 still belongs to it (59999 <
// 60000), while one counted at 61000 starts a new window and returns 1. The result includes the
// present call when countOne is set.
int PostgresAccountStore::countInWindow(const QString &key, qint64 nowMs, qint64 windowMs, bool countOne)
{
    int count = 0;
    transaction([&] {
        const PostgresResult read = exec("SELECT count, window_start FROM auth_rate_counters WHERE key = $1", {key});
        qint64 start = nowMs;
        // A window that has run out is treated like a missing row: the count stays 0 and the start
        // stays nowMs. The old row remains until the next counted call overwrites it.
        if (read.rows() > 0 && nowMs - read.integer(0, 1) < windowMs) {
            count = int(read.integer(0, 0));
            start = read.integer(0, 1);
        }
        // A mere question writes nothing and so opens no window. This leaves only the lambda; the
        // count read above is still returned.
        if (!countOne)
            return;
        ++count;
        // The advisory lock has been held since the read. Without it, two processes could both
        // read 4 and both store 5, losing a call.
        exec("INSERT INTO auth_rate_counters (key, count, window_start) VALUES ($1, $2, $3)"
             " ON CONFLICT (key) DO UPDATE SET count = EXCLUDED.count, window_start = EXCLUDED.window_start",
             {key, count, start});
    });
    return count;
}

// The key is read once per store and then kept in memory, so a key file replaced later is noticed
// only by a store opened afterwards. If reading fails, signingKey_ stays empty and the next call
// tries again.
QByteArray PostgresAccountStore::signingKey()
{
    QMutexLocker lock(&mutex_);
    if (!signingKey_.isEmpty())
        return signingKey_;
    if (signingKeyFile_.isEmpty())
        throw BackEndException(kAccountsPlugin, QString::fromLatin1(codes::kFailedPrecondition),
                               QStringLiteral("No token key file is set for the accounts on %1 (KORVALINE_SERVER_SIGNING_KEY_FILE).")
                                   .arg(connection_.location()));
    // The size is the key length libsodium defines for HMAC-SHA-256; a file of another length is
    // refused.
    signingKey_ = KeyFile::readOrCreate(signingKeyFile_, crypto_auth_hmacsha256_KEYBYTES, kAccountsPlugin, QStringLiteral("token key"));
    return signingKey_;
}

namespace {

// The process-wide path for stores opened through openPostgresAccountStore; `mutex` guards `path`,
// as setting it and opening a store may happen on different threads.
struct SigningKeyFile {
    QMutex mutex;
    QString path;
};

// A function-local static is built on first use, and C++ makes that thread-safe, so the setting is
// ready whatever the order of static initialisation.
SigningKeyFile &signingKeyFileSetting()
{
    static SigningKeyFile setting;
    return setting;
}

} // namespace

// Affects only stores opened later through openPostgresAccountStore, since each store keeps its
// own copy of the path.
void setPostgresSigningKeyFile(const QString &path)
{
    SigningKeyFile &setting = signingKeyFileSetting();
    QMutexLocker lock(&setting.mutex);
    setting.path = path;
}

// The key file comes from the process-wide setting because the signature has no place for it; the
// store options are not used here.
std::shared_ptr<AccountStore> openPostgresAccountStore(const QString &url, const StoreFile::Options &)
{
    SigningKeyFile &setting = signingKeyFileSetting();
    QString keyFile;
    {
        // The path is copied in a scope of its own so that the setting's mutex is free again
        // before open() connects and migrates, which can take a while.
        QMutexLocker lock(&setting.mutex);
        keyFile = setting.path;
    }
    return PostgresAccountStore::open(url, keyFile);
}

} // namespace cloud
