/*
 * Keeps accounts, sessions, action codes and throttling counters in one SQLite file. open()
 * prepares the file and its schema; after that the methods share a single connection and hold a
 * recursive mutex while they use it, so they may call each other. Statement wraps each query,
 * bind() and step() or runWrite() drive it, and the read helpers turn a row into a plain struct.
 * Writes report their outcome to StoreFailureLog, and failures leave as exceptions. Expiry and the
 * disabled flag are stored and returned here but not enforced; that is the caller's part.
 */
#include "cloud/accounts/auth_store.h"

#include "cloud/back_end_exception.h"
#include "cloud/key_file.h"
#include "cloud/store_failure_log.h"

#include <QDir>
#include <QFileInfo>

#include <map>

#include <sodium.h>
#include <sqlite3.h>

namespace cloud {

namespace {

const QString kPlugin = QStringLiteral("accounts");

// A failed statement, keeping SQLite's code for what opening the store tells the user.
class StatementFailure : public BackEndException {
public:
    // Both the message and the code describe the latest failed call on the connection, so this has
    // to be built before another statement runs on it.
    StatementFailure(sqlite3 *db, const QString &what)
        : BackEndException(kPlugin, QString::fromLatin1(codes::kUnavailable),
                            QStringLiteral("%1: %2").arg(what, QString::fromUtf8(sqlite3_errmsg(db))))
        , sqliteCode(sqlite3_extended_errcode(db))
    {
    }
    int sqliteCode;
};

// An exception from throwIfReplaced() takes precedence over the StatementFailure.
[[noreturn]] void fail(sqlite3 *db, const QString &what)
{
    StoreFile::throwIfReplaced(db, kPlugin);
    throw StatementFailure(db, what);
}

// A failed write: its cause goes to the store's failure log first.
[[noreturn]] void failWrite(sqlite3 *db, const QString &what)
{
    StoreFailureLog::writeFailed(db, sqlite3_extended_errcode(db), StoreFailureLog::systemErrorOf(db));
    fail(db, what);
}

} // namespace

// Parsing one of these cost more than running it, and they run for every request of every
// connection. Each is lent to one statement at a time: a nested use of the same one (under the
// recursive lock) prepares its own.
struct AuthStore::PreparedStatements {
    // Statements not in use at the moment, keyed by the address of their SQL literal rather than
    // its text. A lent statement is absent from the map until it's given back.
    std::map<const char *, sqlite3_stmt *> idle;

    // SQLite wants statements finalised before their connection closes, so this has to be
    // destroyed while the database handle is still open.
    ~PreparedStatements()
    {
        for (const auto &entry : idle)
            sqlite3_finalize(entry.second);
    }
};

namespace {

// One prepared statement, finalised (or reset and given back) on every path out.
class Statement {
public:
    Statement(sqlite3 *db, const char *sql)
        : db_(db)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK)
            fail(db, QStringLiteral("Account store query failed"));
    }
    // `sql` is a literal: its address names it.
    Statement(sqlite3 *db, AuthStore::PreparedStatements &prepared, const char *sql)
        : db_(db)
        , prepared_(&prepared)
        , sql_(sql)
    {
        // Taking the entry out is what marks the statement as lent: a nested use finds nothing
        // here and prepares its own instead of resetting the one the outer caller is still
        // stepping through.
        const auto found = prepared.idle.find(sql);
        if (found != prepared.idle.end()) {
            stmt_ = found->second;
            prepared.idle.erase(found);
        } else if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) != SQLITE_OK) {
            // Cleaned up by hand, because a constructor that throws never gets its destructor run.
            sqlite3_finalize(stmt_);
            stmt_ = nullptr;
            fail(db, QStringLiteral("Account store query failed"));
        }
    }
    ~Statement()
    {
        // When a nested use has already put its statement back, the slot is full and this one is
        // finalised instead. The reset ends the read the statement may hold open and allows new
        // binds; clearing drops the old parameter values.
        if (prepared_ && stmt_ && !prepared_->idle.count(sql_)) {
            sqlite3_reset(stmt_);
            sqlite3_clear_bindings(stmt_);
            prepared_->idle.emplace(sql_, stmt_);
            return;
        }
        sqlite3_finalize(stmt_);
    }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    Statement &bind(int index, const QString &value)
    {
        // A null string becomes SQL NULL while an empty one is stored as ''. Callers rely on the
        // difference, see insertAccount().
        if (value.isNull()) {
            sqlite3_bind_null(stmt_, index);
        } else {
            // SQLITE_TRANSIENT makes SQLite copy the bytes at once; the temporary buffer is gone
            // before the statement runs.
            const QByteArray utf8 = value.toUtf8();
            sqlite3_bind_text(stmt_, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        }
        return *this;
    }
    Statement &bind(int index, const QByteArray &value)
    {
        if (value.isNull())
            sqlite3_bind_null(stmt_, index);
        else
            sqlite3_bind_blob(stmt_, index, value.constData(), int(value.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement &bind(int index, qint64 value)
    {
        sqlite3_bind_int64(stmt_, index, value);
        return *this;
    }

    // True while a row is available.
    bool step()
    {
        // Anything but a row or the end throws, a busy database included, so false always means
        // that no row is left.
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        fail(db_, QStringLiteral("Account store write failed"));
    }
    // Executes a statement that returns no rows; the result code is left to the caller.
    int run() { return sqlite3_step(stmt_); }

    QString text(int column) const
    {
        // The text is fetched before its length, since sqlite3_column_bytes() then counts the
        // UTF-8 form just produced. NULL comes back as a null QString.
        const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(stmt_, column));
        return data ? QString::fromUtf8(data, sqlite3_column_bytes(stmt_, column)) : QString();
    }
    QByteArray blob(int column) const
    {
        // SQLite returns a null pointer for NULL and for a zero-length blob alike, so both read
        // back as a null QByteArray.
        const auto *data = static_cast<const char *>(sqlite3_column_blob(stmt_, column));
        return QByteArray(data, sqlite3_column_bytes(stmt_, column));
    }
    qint64 integer(int column) const { return sqlite3_column_int64(stmt_, column); }

private:
    sqlite3 *db_;
    AuthStore::PreparedStatements *prepared_ = nullptr;
    const char *sql_ = nullptr;
    sqlite3_stmt *stmt_ = nullptr;
};

void exec(sqlite3 *db, const char *sql)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        failWrite(db, QStringLiteral("Account store statement failed"));
}

// For statements without result rows. An UPDATE or DELETE that matches nothing also ends in
// SQLITE_DONE, so setters given an unknown uid or digest succeed silently.
void runWrite(sqlite3 *db, Statement &statement)
{
    if (statement.run() != SQLITE_DONE)
        failWrite(db, QStringLiteral("Account store write failed"));
    // Inside a transaction only its commit says whether the write reached the file.
    if (sqlite3_get_autocommit(db))
        StoreFailureLog::wrote(db);
}

// Reads by position: the SELECT lists of accountByUid(), accountByEmail() and accountBySession()
// must all keep this column order.
AuthStore::Account readAccount(const Statement &s)
{
    AuthStore::Account a;
    a.uid = s.text(0);
    a.email = s.text(1);
    a.passwordHash = s.blob(2);
    a.emailVerified = s.integer(3) != 0;
    a.disabled = s.integer(4) != 0;
    a.createdAtMs = s.integer(5);
    a.passwordChangedAtMs = s.integer(6);
    return a;
}

// Shares its column order with sessionByRefreshDigest() and sessionByIdTokenDigest().
AuthStore::Session readSession(const Statement &s)
{
    AuthStore::Session session;
    session.refreshDigest = s.blob(0);
    session.uid = s.text(1);
    session.authTimeMs = s.integer(2);
    session.idTokenDigest = s.blob(3);
    session.idTokenExpiresAtMs = s.integer(4);
    session.createdAtMs = s.integer(5);
    session.lastUsedAtMs = s.integer(6);
    return session;
}

// Shares its column order with actionCode() and with the RETURNING list of takeActionCode().
AuthStore::ActionCode readActionCode(const Statement &s)
{
    AuthStore::ActionCode code;
    code.digest = s.blob(0);
    code.purpose = s.text(1);
    code.uid = s.text(2);
    code.email = s.text(3);
    code.expiresAtMs = s.integer(4);
    return code;
}

} // namespace

std::shared_ptr<AuthStore> AuthStore::open(const QString &path, const StoreFile::Options &options)
{
    // Returns 1 when libsodium is already initialised, so only a negative result is a failure.
    if (sodium_init() < 0)
        throw BackEndException(kPlugin, QString::fromLatin1(codes::kUnavailable),
                                QStringLiteral("The random source is not available"));
    // The caller's busy timeout is set aside while the file is opened and its schema made, then
    // put in force at the end.
    StoreFile::Options opening = options;
    opening.busyTimeoutMs = StoreFile::kOpenBusyTimeoutMs;
    opening.threadingFlag = SQLITE_OPEN_FULLMUTEX;
    std::shared_ptr<AuthStore> store(new AuthStore(std::make_unique<StoreFile>(path, opening, kPlugin)));
    // Only a StatementFailure is translated. The store is declared outside the try block so that
    // its handle and path are still alive when the handler asks for the cause.
    try {
        // Still the short wait: a process holding the file is named now, not after a frozen window.
        store->createSchema();
    } catch (const StatementFailure &e) {
        // Reported with its cause; a damaged file is never replaced.
        throw StoreFileException(kPlugin, StoreFile::problemOf(store->db_, e.sqliteCode), store->path(), e.message());
    }
    sqlite3_busy_timeout(store->db_, options.busyTimeoutMs);
    return store;
}

// The path is read before `file` is moved away and the handle after file_ owns it. Members
// initialise in declaration order, so path_ must stay declared before file_, and file_ before db_.
AuthStore::AuthStore(std::unique_ptr<StoreFile> file)
    : path_(file->path())
    , file_(std::move(file))
    , db_(file_->handle())
    , prepared_(std::make_unique<PreparedStatements>())
{
}

// Defined here because destroying prepared_ needs the complete PreparedStatements type.
AuthStore::~AuthStore() = default;

// Runs on every open, so each step must do no harm when repeated. SQLite rolls back table
// definitions too: a failure halfway leaves the file as it was instead of half upgraded.
void AuthStore::createSchema()
{
    transaction([this] {
        // UNIQUE on email still admits many NULLs, which is how several accounts without an
        // address can coexist.
        exec(db_, "CREATE TABLE IF NOT EXISTS auth_accounts ("
                  " uid TEXT PRIMARY KEY,"
                  " email TEXT UNIQUE,"
                  " password_hash BLOB,"
                  " email_verified INTEGER NOT NULL DEFAULT 0,"
                  " disabled INTEGER NOT NULL DEFAULT 0,"
                  " created_at INTEGER NOT NULL,"
                  " last_sign_in_at INTEGER)");
        exec(db_, "CREATE TABLE IF NOT EXISTS auth_sessions ("
                  " refresh_digest BLOB PRIMARY KEY,"
                  " uid TEXT NOT NULL,"
                  " auth_time INTEGER NOT NULL,"
                  " id_token_digest BLOB,"
                  " id_token_expires_at INTEGER NOT NULL DEFAULT 0)");
        exec(db_, "CREATE INDEX IF NOT EXISTS auth_sessions_by_uid ON auth_sessions(uid)");
        // Makes an ID token digest lead to at most one session; sessions whose digest is NULL
        // don't collide.
        exec(db_, "CREATE UNIQUE INDEX IF NOT EXISTS auth_sessions_by_id_token"
                  " ON auth_sessions(id_token_digest)");
        exec(db_, "CREATE TABLE IF NOT EXISTS auth_action_codes ("
                  " digest BLOB PRIMARY KEY,"
                  " purpose TEXT NOT NULL,"
                  " uid TEXT NOT NULL,"
                  " email TEXT NOT NULL,"
                  " expires_at INTEGER NOT NULL)");
        exec(db_, "CREATE INDEX IF NOT EXISTS auth_action_codes_by_uid"
                  " ON auth_action_codes(uid, purpose)");
        exec(db_, "CREATE TABLE IF NOT EXISTS auth_sign_in_failures ("
                  " email TEXT PRIMARY KEY,"
                  " count INTEGER NOT NULL,"
                  " first_at INTEGER NOT NULL,"
                  " locked_until INTEGER NOT NULL)");
        exec(db_, "CREATE TABLE IF NOT EXISTS auth_meta ("
                  " key TEXT PRIMARY KEY,"
                  " value BLOB NOT NULL)");
        exec(db_, "CREATE TABLE IF NOT EXISTS auth_deleted_accounts ("
                  " uid TEXT PRIMARY KEY,"
                  " deleted_at INTEGER NOT NULL)");
        exec(db_, "CREATE TABLE IF NOT EXISTS auth_rate_counters ("
                  " key TEXT PRIMARY KEY,"
                  " count INTEGER NOT NULL,"
                  " window_start INTEGER NOT NULL)");
        // Columns that databases made by earlier builds lack.
        addColumnIfMissing("auth_accounts", "password_changed_at", "INTEGER NOT NULL DEFAULT 0");
        addColumnIfMissing("auth_sessions", "created_at", "INTEGER NOT NULL DEFAULT 0");
        addColumnIfMissing("auth_sessions", "last_used_at", "INTEGER NOT NULL DEFAULT 0");
        // Counted by the file itself, so a change made by any handle or process, including an
        // older build of this program, moves it. The count starts wherever it stands: a reader
        // keeps nothing from before it asked.
        exec(db_, "CREATE TABLE IF NOT EXISTS auth_changes ("
                  " id INTEGER PRIMARY KEY CHECK (id = 1),"
                  " count INTEGER NOT NULL)");
        // Seeds the single counter row once; on later opens the existing count stays.
        exec(db_, "INSERT OR IGNORE INTO auth_changes (id, count) VALUES (1, 0)");
        // Two tables times three events make six triggers, for example
        // auth_accounts_counted_on_insert. They fire per row, so deleting three sessions raises
        // the count by three.
        for (const char *table : {"auth_accounts", "auth_sessions"}) {
            for (const char *event : {"insert", "update", "delete"}) {
                exec(db_, QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1_counted_on_%2 AFTER %2 ON %1"
                                         " BEGIN UPDATE auth_changes SET count = count + 1 WHERE id = 1; END")
                              .arg(QLatin1String(table), QLatin1String(event))
                              .toUtf8()
                              .constData());
            }
        }
        // The signing key lived in the database once; tokens signed with it stop working.
        exec(db_, "DELETE FROM auth_meta WHERE key = 'custom_token_key'");
    });
}

// SQLite can't add a column conditionally, so the existing ones are listed first; column 1 of
// table_info is the name. Table and column names can't be bound as parameters and are spliced into
// the SQL, so pass program literals only.
void AuthStore::addColumnIfMissing(const char *table, const char *column, const char *definition)
{
    Statement info(db_, QStringLiteral("PRAGMA table_info(%1)").arg(QLatin1String(table)).toUtf8().constData());
    while (info.step()) {
        if (info.text(1) == QLatin1String(column))
            return;
    }
    // SQLite accepts a new NOT NULL column only with a non-null default. Existing rows then read
    // as that default, so an account from an older database has password_changed_at 0.
    exec(db_, QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                  .arg(QLatin1String(table), QLatin1String(column), QLatin1String(definition))
                  .toUtf8()
                  .constData());
}

// Holds the mutex for the whole of `work`, which keeps other threads from slipping statements into
// the open transaction on the shared connection.
void AuthStore::transaction(const std::function<void()> &work)
{
    QMutexLocker lock(&mutex_);
    // There is no savepoint for the inner call: if the outer work catches an exception from it,
    // the inner writes made so far stay and are committed.
    if (transactionDepth_ > 0) {
        // Already inside: the outer transaction decides.
        work();
        return;
    }
    // IMMEDIATE takes the write lock now, so a read-then-write cannot be overtaken by another
    // process between the two.
    exec(db_, "BEGIN IMMEDIATE");
    ++transactionDepth_;
    try {
        work();
        --transactionDepth_;
        exec(db_, "COMMIT");
        StoreFailureLog::wrote(db_);
    } catch (...) {
        // Set rather than decremented, because the depth is 1 when `work` threw but already 0 when
        // COMMIT failed.
        transactionDepth_ = 0;
        // The result is ignored on purpose. SQLite may already have rolled back by itself, and an
        // error here must not replace the exception being passed on.
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

std::optional<AuthStore::Account> AuthStore::accountByUid(const QString &uid)
{
    QMutexLocker lock(&mutex_);
    // Declared after the lock and so destroyed before it: the statement returns to the idle map
    // while the mutex is still held. The same order matters wherever prepared_ is used.
    Statement s(db_, *prepared_, "SELECT uid, email, password_hash, email_verified, disabled, created_at,"
                     " password_changed_at FROM auth_accounts WHERE uid = ?1");
    s.bind(1, uid);
    if (!s.step())
        return std::nullopt;
    return readAccount(s);
}

std::optional<AuthStore::Account> AuthStore::accountByEmail(const QString &email)
{
    // Accounts without an address are stored with NULL, so an empty address belongs to nobody.
    if (email.isEmpty())
        return std::nullopt;
    QMutexLocker lock(&mutex_);
    Statement s(db_, "SELECT uid, email, password_hash, email_verified, disabled, created_at,"
                     " password_changed_at FROM auth_accounts WHERE email = ?1");
    s.bind(1, email);
    if (!s.step())
        return std::nullopt;
    return readAccount(s);
}

std::optional<AuthStore::Account> AuthStore::accountBySession(const QByteArray &refreshDigest)
{
    if (refreshDigest.isEmpty())
        return std::nullopt;
    QMutexLocker lock(&mutex_);
    // The join yields nothing once the session row is gone. A disabled account or an overaged
    // session is still returned, so the caller has to check both.
    Statement s(db_, "SELECT a.uid, a.email, a.password_hash, a.email_verified, a.disabled,"
                     " a.created_at, a.password_changed_at FROM auth_sessions s"
                     " JOIN auth_accounts a ON a.uid = s.uid"
                     " WHERE s.refresh_digest = ?1");
    s.bind(1, refreshDigest);
    if (!s.step())
        return std::nullopt;
    return readAccount(s);
}

bool AuthStore::insertAccount(const Account &account)
{
    QMutexLocker lock(&mutex_);
    // A tombstoned uid is refused even though its account row is gone. The nested lock is fine on
    // a recursive mutex.
    if (isDeleted(account.uid))
        return false;
    Statement s(db_, "INSERT INTO auth_accounts"
                     " (uid, email, password_hash, email_verified, disabled, created_at,"
                     " password_changed_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    // An empty address is turned into a null string and so into NULL; stored as '' the second
    // account without an address would violate UNIQUE. The password time is the creation time when
    // there is a hash, else 0.
    s.bind(1, account.uid)
        .bind(2, account.email.isEmpty() ? QString() : account.email)
        .bind(3, account.passwordHash)
        .bind(4, qint64(account.emailVerified))
        .bind(5, qint64(account.disabled))
        .bind(6, account.createdAtMs)
        .bind(7, account.passwordHash.isEmpty() ? qint64(0) : account.createdAtMs);
    const int rc = s.run();
    // Compares the primary result code, which sqlite3_step() returns as long as extended result
    // codes are off on the connection. With them on, a taken address would throw instead of
    // returning false.
    if (rc == SQLITE_CONSTRAINT) {
        // Also what a commit refused because the file was deleted looks like.
        StoreFailureLog::writeFailed(db_, sqlite3_extended_errcode(db_), StoreFailureLog::systemErrorOf(db_));
        StoreFile::throwIfReplaced(db_, kPlugin);
        return false;
    }
    if (rc != SQLITE_DONE)
        failWrite(db_, QStringLiteral("Account store write failed"));
    if (sqlite3_get_autocommit(db_))
        StoreFailureLog::wrote(db_);
    return true;
}

void AuthStore::setPasswordHash(const QString &uid, const QByteArray &hash, qint64 atMs)
{
    QMutexLocker lock(&mutex_);
    // Hash and time change in one statement, so they can't disagree. Sessions are left alone;
    // ending them takes deleteSessionsOf().
    Statement s(db_, "UPDATE auth_accounts SET password_hash = ?2, password_changed_at = ?3"
                     " WHERE uid = ?1");
    s.bind(1, uid).bind(2, hash).bind(3, atMs);
    runWrite(db_, s);
}

void AuthStore::setEmailVerified(const QString &uid, bool verified)
{
    QMutexLocker lock(&mutex_);
    Statement s(db_, "UPDATE auth_accounts SET email_verified = ?2 WHERE uid = ?1");
    s.bind(1, uid).bind(2, qint64(verified));
    runWrite(db_, s);
}

void AuthStore::setDisabled(const QString &uid, bool disabled)
{
    QMutexLocker lock(&mutex_);
    // Only the flag changes. Sessions stay in place, so refusing a disabled account depends on
    // whoever reads it checking `disabled`.
    Statement s(db_, "UPDATE auth_accounts SET disabled = ?2 WHERE uid = ?1");
    s.bind(1, uid).bind(2, qint64(disabled));
    runWrite(db_, s);
}

void AuthStore::setLastSignIn(const QString &uid, qint64 atMs)
{
    QMutexLocker lock(&mutex_);
    // This fires the update trigger as well, so every recorded sign-in of an existing account
    // moves changeCount().
    Statement s(db_, "UPDATE auth_accounts SET last_sign_in_at = ?2 WHERE uid = ?1");
    s.bind(1, uid).bind(2, atMs);
    runWrite(db_, s);
}

void AuthStore::deleteAccount(const QString &uid, qint64 atMs)
{
    transaction([&] {
        // The tables declare no foreign keys, so dependent rows are removed explicitly. Deleting
        // an account with two sessions moves the change count by three; action codes aren't
        // counted.
        for (const char *sql : {"DELETE FROM auth_sessions WHERE uid = ?1",
                                "DELETE FROM auth_action_codes WHERE uid = ?1",
                                "DELETE FROM auth_accounts WHERE uid = ?1"}) {
            Statement s(db_, sql);
            s.bind(1, uid);
            runWrite(db_, s);
        }
        // Written even when no account row existed. REPLACE lets a repeated deletion renew the
        // time instead of failing on the primary key.
        Statement tombstone(db_, "INSERT OR REPLACE INTO auth_deleted_accounts (uid, deleted_at)"
                                 " VALUES (?1, ?2)");
        tombstone.bind(1, uid).bind(2, atMs);
        runWrite(db_, tombstone);
    });
}

bool AuthStore::isDeleted(const QString &uid)
{
    QMutexLocker lock(&mutex_);
    Statement s(db_, "SELECT 1 FROM auth_deleted_accounts WHERE uid = ?1");
    s.bind(1, uid);
    return s.step();
}

void AuthStore::insertSession(const Session &session)
{
    QMutexLocker lock(&mutex_);
    // Unlike insertAccount(), a duplicate refresh or ID token digest is not reported as false but
    // thrown by runWrite().
    Statement s(db_, "INSERT INTO auth_sessions"
                     " (refresh_digest, uid, auth_time, id_token_digest, id_token_expires_at,"
                     " created_at, last_used_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    s.bind(1, session.refreshDigest)
        .bind(2, session.uid)
        .bind(3, session.authTimeMs)
        .bind(4, session.idTokenDigest)
        .bind(5, session.idTokenExpiresAtMs)
        .bind(6, session.createdAtMs)
        .bind(7, session.lastUsedAtMs);
    runWrite(db_, s);
}

std::optional<AuthStore::Session> AuthStore::sessionByRefreshDigest(const QByteArray &digest)
{
    QMutexLocker lock(&mutex_);
    Statement s(db_, "SELECT refresh_digest, uid, auth_time, id_token_digest, id_token_expires_at,"
                     " created_at, last_used_at FROM auth_sessions WHERE refresh_digest = ?1");
    s.bind(1, digest);
    if (!s.step())
        return std::nullopt;
    return readSession(s);
}

std::optional<qint64> AuthStore::changeCount()
{
    QMutexLocker lock(&mutex_);
    Statement s(db_, *prepared_, "SELECT count FROM auth_changes WHERE id = 1");
    if (!s.step())
        return std::nullopt;
    return s.integer(0);
}

std::optional<AuthStore::Session> AuthStore::sessionByIdTokenDigest(const QByteArray &digest)
{
    QMutexLocker lock(&mutex_);
    // Expiry isn't part of the query, so the caller compares idTokenExpiresAtMs itself. A null
    // digest matches nothing, since "= NULL" is never true, and so can't pick up a session without
    // an ID token.
    Statement s(db_, *prepared_, "SELECT refresh_digest, uid, auth_time, id_token_digest, id_token_expires_at,"
                     " created_at, last_used_at FROM auth_sessions WHERE id_token_digest = ?1");
    s.bind(1, digest);
    if (!s.step())
        return std::nullopt;
    return readSession(s);
}

void AuthStore::setSessionAuthTime(const QByteArray &refreshDigest, qint64 atMs)
{
    QMutexLocker lock(&mutex_);
    Statement s(db_, "UPDATE auth_sessions SET auth_time = ?2 WHERE refresh_digest = ?1");
    s.bind(1, refreshDigest).bind(2, atMs);
    runWrite(db_, s);
}

void AuthStore::setSessionIdToken(const QByteArray &refreshDigest, const QByteArray &idTokenDigest,
                                  qint64 expiresAtMs)
{
    QMutexLocker lock(&mutex_);
    // Overwrites the previous digest, so the earlier ID token of this session can't be found any
    // more from this moment.
    Statement s(db_, "UPDATE auth_sessions SET id_token_digest = ?2, id_token_expires_at = ?3"
                     " WHERE refresh_digest = ?1");
    s.bind(1, refreshDigest).bind(2, idTokenDigest).bind(3, expiresAtMs);
    runWrite(db_, s);
}

void AuthStore::setSessionLastUsed(const QByteArray &refreshDigest, qint64 atMs)
{
    QMutexLocker lock(&mutex_);
    Statement s(db_, "UPDATE auth_sessions SET last_used_at = ?2 WHERE refresh_digest = ?1");
    s.bind(1, refreshDigest).bind(2, atMs);
    runWrite(db_, s);
}

void AuthStore::deleteSession(const QByteArray &refreshDigest)
{
    QMutexLocker lock(&mutex_);
    Statement s(db_, "DELETE FROM auth_sessions WHERE refresh_digest = ?1");
    s.bind(1, refreshDigest);
    runWrite(db_, s);
}

void AuthStore::deleteSessionsOf(const QString &uid, const QByteArray &keep)
{
    QMutexLocker lock(&mutex_);
    // IS NOT treats NULL as a value. With an empty `keep` bound as NULL, every stored digest
    // differs from it and all sessions go; with <> the comparison would yield NULL and delete
    // none.
    Statement s(db_, "DELETE FROM auth_sessions WHERE uid = ?1 AND refresh_digest IS NOT ?2");
    s.bind(1, uid).bind(2, keep.isEmpty() ? QByteArray() : keep);
    runWrite(db_, s);
}

void AuthStore::insertActionCode(const ActionCode &code)
{
    QMutexLocker lock(&mutex_);
    // Purpose, uid and email are NOT NULL columns and a null QString binds as NULL, so a code with
    // a null address is refused with an exception.
    Statement s(db_, "INSERT INTO auth_action_codes (digest, purpose, uid, email, expires_at)"
                     " VALUES (?1, ?2, ?3, ?4, ?5)");
    s.bind(1, code.digest)
        .bind(2, code.purpose)
        .bind(3, code.uid)
        .bind(4, code.email)
        .bind(5, code.expiresAtMs);
    runWrite(db_, s);
}

std::optional<AuthStore::ActionCode> AuthStore::actionCode(const QByteArray &digest)
{
    QMutexLocker lock(&mutex_);
    Statement s(db_, "SELECT digest, purpose, uid, email, expires_at"
                     " FROM auth_action_codes WHERE digest = ?1");
    s.bind(1, digest);
    if (!s.step())
        return std::nullopt;
    return readActionCode(s);
}

std::optional<AuthStore::ActionCode> AuthStore::takeActionCode(const QByteArray &digest)
{
    QMutexLocker lock(&mutex_);
    // One statement both deletes and returns the row, so of two callers holding the same code only
    // one gets it. An expired code is returned too; the caller checks expiresAtMs.
    Statement s(db_, "DELETE FROM auth_action_codes WHERE digest = ?1"
                     " RETURNING digest, purpose, uid, email, expires_at");
    s.bind(1, digest);
    if (!s.step())
        return std::nullopt;
    auto code = readActionCode(s);
    // Outside a transaction the delete commits when the statement finishes. Stepping to the end
    // makes a failing commit throw here instead of going unnoticed in the destructor.
    while (s.step()) { }
    return code;
}

void AuthStore::deleteActionCodes(const QString &uid, const QString &purpose)
{
    QMutexLocker lock(&mutex_);
    Statement s(db_, "DELETE FROM auth_action_codes WHERE uid = ?1 AND purpose = ?2");
    s.bind(1, uid).bind(2, purpose);
    runWrite(db_, s);
}

void AuthStore::purgeExpiredActionCodes(qint64 nowMs)
{
    QMutexLocker lock(&mutex_);
    // The limit is inclusive: a code that expires at 1000 is already removed when nowMs is 1000.
    Statement s(db_, "DELETE FROM auth_action_codes WHERE expires_at <= ?1");
    s.bind(1, nowMs);
    runWrite(db_, s);
}

AuthStore::Failures AuthStore::failures(const QString &email)
{
    QMutexLocker lock(&mutex_);
    Statement s(db_, "SELECT count, first_at, locked_until FROM auth_sign_in_failures"
                     " WHERE email = ?1");
    s.bind(1, email);
    // No row means no failures: the zeroed default is returned, not an error.
    Failures f;
    if (s.step()) {
        f.count = int(s.integer(0));
        f.firstAtMs = s.integer(1);
        f.lockedUntilMs = s.integer(2);
    }
    return f;
}

void AuthStore::setFailures(const QString &email, const Failures &failures)
{
    QMutexLocker lock(&mutex_);
    // Replaces the stored values instead of adding to them, so a caller that reads, increments and
    // writes back needs a transaction around all three steps.
    Statement s(db_, "INSERT INTO auth_sign_in_failures (email, count, first_at, locked_until)"
                     " VALUES (?1, ?2, ?3, ?4) ON CONFLICT(email) DO UPDATE SET"
                     " count = excluded.count, first_at = excluded.first_at,"
                     " locked_until = excluded.locked_until");
    s.bind(1, email)
        .bind(2, qint64(failures.count))
        .bind(3, failures.firstAtMs)
        .bind(4, failures.lockedUntilMs);
    runWrite(db_, s);
}

void AuthStore::clearFailures(const QString &email)
{
    QMutexLocker lock(&mutex_);
    Statement s(db_, "DELETE FROM auth_sign_in_failures WHERE email = ?1");
    s.bind(1, email);
    runWrite(db_, s);
}

int AuthStore::countInWindow(const QString &key, qint64 nowMs, qint64 windowMs, bool countOne)
{
    int count = 0;
    // Reading and raising the count share one write transaction, so two processes can't both start
    // from the same number and lose an event.
    transaction([&] {
        Statement read(db_, "SELECT count, window_start FROM auth_rate_counters WHERE key = ?1");
        read.bind(1, key);
        qint64 start = nowMs;
        // The window is fixed, not sliding. With an hour's window started at 0 and a count of 4,
        // an event at 3599999 makes 5 and keeps the start; one at 3600000 is no longer inside, so
        // the count restarts at 1 with a new start.
        if (read.step() && nowMs - read.integer(1) < windowMs) {
            count = int(read.integer(0));
            start = read.integer(1);
        }
        // Asking without counting writes nothing, and an expired window simply answers 0.
        if (!countOne)
            return;
        ++count;
        Statement write(db_, "INSERT INTO auth_rate_counters (key, count, window_start)"
                             " VALUES (?1, ?2, ?3) ON CONFLICT(key) DO UPDATE SET"
                             " count = excluded.count, window_start = excluded.window_start");
        write.bind(1, key).bind(2, qint64(count)).bind(3, start);
        runWrite(db_, write);
    });
    return count;
}

// Appended to the full database path, so "accounts.db" gets "accounts.db-token.key" beside it and
// each database has its own key file.
QString AuthStore::signingKeyPath() const
{
    return path_ + QStringLiteral("-token.key");
}

QByteArray AuthStore::signingKey()
{
    QMutexLocker lock(&mutex_);
    // Read from disk once and then kept for the store's life; a key file changed meanwhile is
    // noticed only by a newly opened store. If reading throws, nothing is cached and the next call
    // tries again.
    if (!signingKey_.isEmpty())
        return signingKey_;
    const QByteArray key = KeyFile::readOrCreate(signingKeyPath(), crypto_auth_hmacsha256_KEYBYTES, kPlugin, QStringLiteral("token key"));
    signingKey_ = key;
    return key;
}

} // namespace cloud
