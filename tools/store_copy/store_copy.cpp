/*
 * Copies a server's SQLite store into an empty target through the DocumentEngine and AccountStore
 * interfaces, then checks the result there. run() opens a Source, has refuseIfNotEmpty look at the
 * target, and moves documents, commit records, pending trigger runs and the account tables in
 * batches, reporting progress as it goes. Reading goes through Source::Rows, within the one
 * transaction that Source holds open. While copying, run() collects counts and keys, and its last
 * part compares the target with them. Errors found here leave as BackEndException by way of
 * fail(), so a normal return means that the checks passed.
 */
#include "tools/store_copy/store_copy.h"

#include "cloud/accounts/account_store.h"
#include "cloud/back_end_exception.h"
#include "cloud/documents/document_engine.h"
#include "cloud/documents/query_definition.h"
#include "cloud/documents/query_matcher.h"
#include "cloud/documents/value_codec.h"

#include <QFileInfo>

#include <sqlite3.h>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace storecopy {
namespace {

using cloud::BackEndException;
namespace codes = cloud::codes;

const QString kPlugin = QStringLiteral("store_copy");

// Being [[noreturn]], it lets a check simply stop where it fails. kPlugin marks the error as
// coming from the copy.
[[noreturn]] void fail(const char *code, const QString &message)
{
    throw BackEndException(kPlugin, QString::fromLatin1(code), message);
}

// The source database, read-only, inside one read transaction so every table is read as of one
// moment.
class Source {
public:
    explicit Source(const QString &file)
        : file_(file)
    {
        if (!QFileInfo(file).isFile())
            fail(codes::kNotFound, QStringLiteral("There is no database file %1.").arg(file));
        const QByteArray path = QFileInfo(file).absoluteFilePath().toUtf8();
        // Opening read-only also keeps SQLite from creating a file. Even a failed open can hand
        // back a handle: it holds the error text, so that is read first, and it must still be
        // closed.
        if (sqlite3_open_v2(path.constData(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            const QString why = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString();
            sqlite3_close(db_);
            db_ = nullptr;
            fail(codes::kUnavailable, QStringLiteral("The database %1 cannot be opened: %2").arg(file, why));
        }
        // Waits up to 10 seconds for a lock held by another connection before a read fails.
        sqlite3_busy_timeout(db_, 10000);
        // Left open until the destructor ends it, so the tables read last still match those read
        // first, even when the copy takes long.
        exec("BEGIN");
        // A read transaction takes its snapshot at the first read.
        if (!hasTable("documents") || !hasTable("collections"))
            fail(codes::kFailedPrecondition, QStringLiteral("%1 is not a server's document store.").arg(file));
    }
    // Nothing was written, so ROLLBACK just ends the read transaction. Every Rows must be gone by
    // then, as sqlite3_close refuses a connection that still has open statements.
    ~Source()
    {
        if (db_) {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(db_);
        }
    }
    Source(const Source &) = delete;
    Source &operator=(const Source &) = delete;

    // One prepared statement, walked row by row. Columns may be read only after next() has
    // returned true. They count from 0 in the order of the SELECT, so a change to a column list
    // means changing the numbers where the row is used. It keeps a reference to its Source and
    // must not outlive it.
    class Rows {
    public:
        Rows(Source &source, const char *sql)
            : source_(source)
        {
            if (sqlite3_prepare_v2(source.db_, sql, -1, &st_, nullptr) != SQLITE_OK)
                source.failRead();
        }
        ~Rows() { sqlite3_finalize(st_); }
        Rows(const Rows &) = delete;
        Rows &operator=(const Rows &) = delete;

        bool next()
        {
            // Only SQLITE_DONE may return false: a read error taken for the end of the rows would
            // give a short copy that looks complete.
            const int rc = sqlite3_step(st_);
            if (rc == SQLITE_ROW)
                return true;
            if (rc != SQLITE_DONE)
                source_.failRead();
            return false;
        }
        // A NULL reads as 0 here, so callers for whom the two differ ask isNull first.
        qint64 integer(int column) const { return sqlite3_column_int64(st_, column); }
        bool isNull(int column) const { return sqlite3_column_type(st_, column) == SQLITE_NULL; }
        // SQLite's pointer lasts only until the next step, so the bytes are copied into the
        // QString. The text is fetched before its size because fetching may convert the value, and
        // the size must be that of the converted text. NULL gives a null string.
        QString text(int column) const
        {
            const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(st_, column));
            return data ? QString::fromUtf8(data, sqlite3_column_bytes(st_, column)) : QString();
        }
        QByteArray blob(int column) const
        {
            const auto *data = static_cast<const char *>(sqlite3_column_blob(st_, column));
            return data ? QByteArray(data, sqlite3_column_bytes(st_, column)) : QByteArray();
        }

    private:
        Source &source_;
        sqlite3_stmt *st_ = nullptr;
    };

    // False means that the table is absent, not that the lookup failed. If the prepare fails, `st`
    // stays null, sqlite3_step returns neither ROW nor DONE, and failRead throws. The statement is
    // finalized before that throw, so it does not leak.
    bool hasTable(const char *name)
    {
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db_, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1", -1, &st, nullptr);
        sqlite3_bind_text(st, 1, name, -1, SQLITE_STATIC);
        const int rc = sqlite3_step(st);
        sqlite3_finalize(st);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            failRead();
        return rc == SQLITE_ROW;
    }

    // A missing table counts as 0 rows. A table name cannot be bound as a parameter, so it is
    // joined into the SQL: pass literals only. The temporary string lives long enough, since Rows
    // compiles the SQL in its constructor.
    qint64 count(const char *table)
    {
        if (!hasTable(table))
            return 0;
        Rows rows(*this, ("SELECT count(*) FROM " + std::string(table)).c_str());
        return rows.next() ? rows.integer(0) : 0;
    }

private:
    void exec(const char *sql)
    {
        if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            failRead();
    }
    [[noreturn]] void failRead()
    {
        fail(codes::kUnavailable, QStringLiteral("Reading %1 failed: %2").arg(file_, QString::fromUtf8(sqlite3_errmsg(db_))));
    }

    QString file_;
    sqlite3 *db_ = nullptr;
};

QString progressLine(const char *what, qint64 done, qint64 total)
{
    return QStringLiteral("%1: %2 of %3").arg(QLatin1String(what)).arg(done).arg(total);
}

// Runs before anything is copied. Documents are judged by the change log alone; accounts by
// looking up the uid of each source account, and its email unless that is empty, then the uid of
// each deleted one. Because an earlier copy counts as well, a run that broke off after importing
// documents cannot be resumed: it needs a fresh, empty database.
void refuseIfNotEmpty(Source &source, cloud::DocumentEngine &documents, cloud::AccountStore &accounts)
{
    // Every write to a store is numbered in its change log, so a store that was ever written
    // to — by a server or by an earlier copy — has a number above zero.
    if (documents.latestSequence() > 0) {
        fail(codes::kFailedPrecondition,
             QStringLiteral("The target %1 already holds documents; copy only into an empty database.").arg(documents.location()));
    }
    if (source.hasTable("auth_accounts")) {
        Source::Rows rows(source, "SELECT uid, email FROM auth_accounts");
        while (rows.next()) {
            const QString email = rows.text(1);
            if (accounts.accountByUid(rows.text(0)) || (!email.isEmpty() && accounts.accountByEmail(email))) {
                fail(codes::kFailedPrecondition,
                     QStringLiteral("The target %1 already holds accounts; copy only into an empty database.").arg(documents.location()));
            }
        }
    }
    if (source.hasTable("auth_deleted_accounts")) {
        Source::Rows rows(source, "SELECT uid FROM auth_deleted_accounts");
        while (rows.next()) {
            if (accounts.isDeleted(rows.text(0))) {
                fail(codes::kFailedPrecondition,
                     QStringLiteral("The target %1 already holds accounts; copy only into an empty database.").arg(documents.location()));
            }
        }
    }
}

// Streams the documents in batches and returns how many were handed over. With a batch size of 3,
// seven documents go as 3, 3 and 1. perCollection is filled along the way with the number to
// expect in each collection, which run() later compares with the target.
qint64 copyDocuments(Source &source, cloud::DocumentEngine &documents, int batchSize, const SqliteStoreCopy::Progress &progress,
                     std::map<QString, qint64> &perCollection)
{
    const qint64 total = source.count("documents");
    Source::Rows rows(source, "SELECT c.path, d.doc_id, d.fields, d.create_time, d.update_time, d.version, d.created_by"
                              " FROM documents d JOIN collections c ON c.id = d.coll ORDER BY d.id");
    std::vector<cloud::StoredDocument> batch;
    qint64 done = 0;
    // Does nothing on an empty batch, so the call after the loop adds no import and no progress
    // line when the row count is an exact multiple of the batch size. Without the clear, the same
    // documents would be imported again with the next batch.
    const auto flush = [&] {
        if (batch.empty())
            return;
        documents.importDocuments(batch);
        done += qint64(batch.size());
        batch.clear();
        progress(progressLine("documents", done, total));
    };
    while (rows.next()) {
        cloud::StoredDocument doc;
        const QString collection = rows.text(0);
        doc.path = cloud::ResourcePath::collection(collection).child(rows.text(1));
        const QByteArray fields = rows.blob(2);
        doc.fields = cloud::ValueCodec::decodeFields(fields.constData(), fields.size());
        doc.createTime = cloud::Timestamp::fromMicrosecondsSinceEpoch(rows.integer(3));
        doc.updateTime = cloud::Timestamp::fromMicrosecondsSinceEpoch(rows.integer(4));
        doc.version = rows.integer(5);
        doc.createdBy = rows.text(6);
        ++perCollection[collection];
        batch.push_back(std::move(doc));
        if (int(batch.size()) >= batchSize)
            flush();
    }
    flush();
    return done;
}

struct CommitRecord {
    QString account;
    QString commitId;
    bool committed = false;
};

// Held in memory as a whole, unlike the documents, because run() goes through the list twice: once
// to copy and once to check. A source without the table gives an empty list.
std::vector<CommitRecord> commitRecords(Source &source)
{
    std::vector<CommitRecord> records;
    if (!source.hasTable("commit_log"))
        return records;
    Source::Rows rows(source, "SELECT account, commit_id, committed FROM commit_log ORDER BY at_ms");
    while (rows.next())
        records.push_back({rows.text(0), rows.text(1), rows.integer(2) != 0});
    return records;
}

// A client that sent a commit before the move and asks after it must get the same answer, or it
// would send the commit again (or give up on one that landed).
void copyCommitRecords(const std::vector<CommitRecord> &records, cloud::DocumentEngine &documents, int batchSize,
                       const SqliteStoreCopy::Progress &progress)
{
    qint64 done = 0;
    for (const CommitRecord &record : records) {
        // A landed commit is recorded by an empty one under its old account and id, with no writes
        // and no guard. One that did not land is settled, through the same call that run() later
        // uses to ask for the answer.
        if (record.committed)
            documents.commit({}, record.account, {}, record.commitId);
        else
            documents.settleCommit(record.account, record.commitId);
        // Reports after each full batch and once at the end: five records with a batch size of 2
        // report at 2, 4 and 5.
        if (++done % batchSize == 0 || done == qint64(records.size()))
            progress(progressLine("commit records", done, qint64(records.size())));
    }
}

qint64 copyOutbox(Source &source, cloud::DocumentEngine &documents, int batchSize, const SqliteStoreCopy::Progress &progress)
{
    if (!source.hasTable("trigger_outbox"))
        return 0;
    const qint64 total = source.count("trigger_outbox");
    Source::Rows rows(source, "SELECT trigger, path, before, after, created_by, written_by, attempts FROM trigger_outbox ORDER BY id");
    std::vector<cloud::DocumentEngine::OutboxEntry> batch;
    qint64 done = 0;
    const auto flush = [&] {
        if (batch.empty())
            return;
        // The outbox is written only by a commit's guard, in the commit's transaction: an empty
        // commit whose guard records the runs puts them there in their order.
        documents.commit({}, QString(), [&](cloud::DocumentEngine::CommitView &view) {
            for (const cloud::DocumentEngine::OutboxEntry &entry : batch)
                view.enqueue(entry);
        });
        done += qint64(batch.size());
        batch.clear();
        progress(progressLine("pending trigger runs", done, total));
    };
    while (rows.next()) {
        cloud::DocumentEngine::OutboxEntry entry;
        entry.trigger = rows.text(0);
        entry.path = cloud::ResourcePath::parse(rows.text(1));
        // blob() gives an empty array for NULL as well, so without this test a run that has no
        // earlier state would get an empty one.
        if (!rows.isNull(2)) {
            const QByteArray before = rows.blob(2);
            entry.before = cloud::ValueCodec::decodeFields(before.constData(), before.size());
        }
        const QByteArray after = rows.blob(3);
        entry.after = cloud::ValueCodec::decodeFields(after.constData(), after.size());
        entry.createdBy = rows.text(4);
        entry.writtenBy = rows.text(5);
        // Carried over, so the count does not start again from zero on the target.
        entry.attempts = int(rows.integer(6));
        batch.push_back(std::move(entry));
        if (int(batch.size()) >= batchSize)
            flush();
    }
    flush();
    return done;
}

// Runs `each` over the rows of `sql`, `batchSize` rows to a transaction of the account store.
template <typename Each>
qint64 copyRows(Source &source, const char *table, const char *sql, cloud::AccountStore &accounts, int batchSize,
                const char *what, const SqliteStoreCopy::Progress &progress, Each each)
{
    if (!source.hasTable(table))
        return 0;
    const qint64 total = source.count(table);
    Source::Rows rows(source, sql);
    qint64 done = 0;
    // `more` is one row ahead: it says whether a row is waiting before a transaction is opened, so
    // an empty table opens none and the last one is never empty. Five rows with a batch size of 2
    // make transactions of 2, 2 and 1.
    bool more = rows.next();
    while (more) {
        accounts.transaction([&] {
            for (int n = 0; more && n < batchSize; ++n) {
                each(rows);
                ++done;
                more = rows.next();
            }
        });
        progress(progressLine(what, done, total));
    }
    return done;
}

// Pages through the collection by document id, so a large collection is never held at once.
qint64 countDocuments(cloud::DocumentEngine &documents, const QString &collection, int pageSize)
{
    // Ordering by document id gives the pages a fixed sequence, so the last id of one page can
    // mark where the next begins. A page shorter than pageSize is the last: with a page size of 3,
    // pages of 3, 3 and 1 count 7.
    cloud::QueryDefinition page;
    page.collection = cloud::ResourcePath::collection(collection);
    page.orderBy.push_back({cloud::FieldPath::documentId(), false});
    page.limit = pageSize;
    qint64 count = 0;
    QString last;
    for (;;) {
        std::vector<cloud::StoredDocument> docs;
        documents.read([&](cloud::DocumentEngine::Reader &reader) { docs = reader.query(cloud::QueryMatcher(page), {}); });
        count += qint64(docs.size());
        if (qint64(docs.size()) < pageSize)
            return count;
        // A page that does not move on would count forever.
        const QString next = docs.back().path.lastSegment();
        if (next == last)
            fail(codes::kInternal, QStringLiteral("Counting the documents of %1 on the target did not move past %2.").arg(collection, last));
        last = next;
        page.startAt = cloud::QueryDefinition::Bound{{cloud::Value(next)}, false};
    }
}

} // namespace

SqliteStoreCopy::SqliteStoreCopy(QString sourceFile, cloud::DocumentEngine &documents, cloud::AccountStore &accounts)
    : sourceFile_(std::move(sourceFile))
    , documents_(documents)
    , accounts_(accounts)
{
}

// Throws on the first failure and returns the counts only after the checks. One Source serves
// every table, and refuseIfNotEmpty has to pass before the first import. The lists filled on the
// way hold the keys that the checks at the end look up.
CopyCounts SqliteStoreCopy::run(const Progress &progress)
{
    Source source(sourceFile_);
    refuseIfNotEmpty(source, documents_, accounts_);
    CopyCounts counts;

    std::map<QString, qint64> perCollection;
    counts.documents = copyDocuments(source, documents_, batchSize_, progress, perCollection);
    const std::vector<CommitRecord> records = commitRecords(source);
    copyCommitRecords(records, documents_, batchSize_, progress);
    counts.commitRecords = qint64(records.size());
    counts.pendingTriggerRuns = copyOutbox(source, documents_, batchSize_, progress);

    std::vector<QString> uids;
    counts.accounts = copyRows(source, "auth_accounts",
                               "SELECT uid, email, password_hash, email_verified, disabled, created_at, password_changed_at,"
                               " last_sign_in_at FROM auth_accounts ORDER BY uid",
                               accounts_, batchSize_, "accounts", progress, [&](const Source::Rows &row) {
                                   cloud::AccountStore::Account account;
                                   account.uid = row.text(0);
                                   account.email = row.text(1);
                                   account.passwordHash = row.blob(2);
                                   account.emailVerified = row.integer(3) != 0;
                                   account.disabled = row.integer(4) != 0;
                                   account.createdAtMs = row.integer(5);
                                   if (!accounts_.insertAccount(account)) {
                                       fail(codes::kFailedPrecondition,
                                            QStringLiteral("The account %1 is already taken on the target.").arg(account.uid));
                                   }
                                   // The store dates a new password at the account's creation;
                                   // a changed one keeps its own date, which ends older sign-ins.
                                   const qint64 changedAt = row.integer(6);
                                   // An account created at 1000 whose password changed at 5000
                                   // gets a second write dated 5000; with both at 1000 the insert
                                   // is enough. An account without a password hash is skipped.
                                   if (!account.passwordHash.isEmpty() && changedAt != account.createdAtMs)
                                       accounts_.setPasswordHash(account.uid, account.passwordHash, changedAt);
                                   // NULL means that no sign-in is recorded; integer() would turn
                                   // it into 0, a date in 1970.
                                   if (!row.isNull(7))
                                       accounts_.setLastSignIn(account.uid, row.integer(7));
                                   uids.push_back(account.uid);
                               });
    std::vector<QString> deleted;
    counts.deletedAccounts = copyRows(source, "auth_deleted_accounts", "SELECT uid, deleted_at FROM auth_deleted_accounts ORDER BY uid",
                                      accounts_, batchSize_, "deleted accounts", progress, [&](const Source::Rows &row) {
                                          // Passes on the source's own time of deletion rather
                                          // than the time of the copy.
                                          accounts_.deleteAccount(row.text(0), row.integer(1));
                                          deleted.push_back(row.text(0));
                                      });
    std::vector<QByteArray> sessions;
    counts.sessions = copyRows(source, "auth_sessions",
                               "SELECT refresh_digest, uid, auth_time, id_token_digest, id_token_expires_at, created_at, last_used_at"
                               " FROM auth_sessions ORDER BY refresh_digest",
                               accounts_, batchSize_, "sessions", progress, [&](const Source::Rows &row) {
                                   cloud::AccountStore::Session session;
                                   session.refreshDigest = row.blob(0);
                                   session.uid = row.text(1);
                                   session.authTimeMs = row.integer(2);
                                   session.idTokenDigest = row.blob(3);
                                   session.idTokenExpiresAtMs = row.integer(4);
                                   session.createdAtMs = row.integer(5);
                                   session.lastUsedAtMs = row.integer(6);
                                   // The refresh digest is the key of a session. Taken over
                                   // unchanged, it lets the same session be found on the target,
                                   // which the check at the end does.
                                   accounts_.insertSession(session);
                                   sessions.push_back(session.refreshDigest);
                               });
    std::vector<QByteArray> codesCopied;
    counts.actionCodes = copyRows(source, "auth_action_codes",
                                  "SELECT digest, purpose, uid, email, expires_at FROM auth_action_codes ORDER BY digest", accounts_,
                                  batchSize_, "action codes", progress, [&](const Source::Rows &row) {
                                      cloud::AccountStore::ActionCode code;
                                      code.digest = row.blob(0);
                                      code.purpose = row.text(1);
                                      code.uid = row.text(2);
                                      code.email = row.text(3);
                                      code.expiresAtMs = row.integer(4);
                                      accounts_.insertActionCode(code);
                                      codesCopied.push_back(code.digest);
                                  });
    // A lockout in force stays in force on the new server.
    counts.signInFailures = copyRows(source, "auth_sign_in_failures",
                                     "SELECT email, count, first_at, locked_until FROM auth_sign_in_failures ORDER BY email", accounts_,
                                     batchSize_, "sign-in failures", progress, [&](const Source::Rows &row) {
                                         accounts_.setFailures(row.text(0), {int(row.integer(1)), row.integer(2), row.integer(3)});
                                     });

    // Looked up again on the target, through the same engines a server will use.
    progress(QStringLiteral("checking the copy"));
    qint64 found = 0;
    // Each collection is compared by itself, so an error names the one that differs: 6 documents
    // found where 7 were copied stops here with both numbers.
    for (const auto &[collection, expected] : perCollection) {
        const qint64 there = countDocuments(documents_, collection, batchSize_);
        if (there != expected) {
            fail(codes::kInternal,
                 QStringLiteral("The collection %1 has %2 documents on the target, not %3.").arg(collection).arg(there).arg(expected));
        }
        found += there;
    }
    if (found != counts.documents)
        fail(codes::kInternal, QStringLiteral("The target has %1 documents, not %2.").arg(found).arg(counts.documents));
    for (const CommitRecord &record : records) {
        // Asks the target the question a client would ask. The answer must equal the source's flag
        // both ways: true for a commit that landed, false for one that did not.
        if (documents_.settleCommit(record.account, record.commitId) != record.committed)
            fail(codes::kInternal, QStringLiteral("The commit %1 of %2 was not copied.").arg(record.commitId, record.account));
    }
    // Accounts, deleted uids, sessions and action codes are looked up by key. Finding the entry is
    // enough here; its other fields are not compared.
    for (const QString &uid : uids) {
        if (!accounts_.accountByUid(uid))
            fail(codes::kInternal, QStringLiteral("The account %1 was not copied.").arg(uid));
    }
    for (const QString &uid : deleted) {
        if (!accounts_.isDeleted(uid))
            fail(codes::kInternal, QStringLiteral("The deleted account %1 was not copied.").arg(uid));
    }
    for (const QByteArray &digest : sessions) {
        if (!accounts_.sessionByRefreshDigest(digest))
            fail(codes::kInternal, QStringLiteral("A session was not copied."));
    }
    for (const QByteArray &digest : codesCopied) {
        if (!accounts_.actionCode(digest))
            fail(codes::kInternal, QStringLiteral("An action code was not copied."));
    }
    return counts;
}

} // namespace storecopy
