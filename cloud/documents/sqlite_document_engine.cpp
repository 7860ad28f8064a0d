#include "cloud/documents/sqlite_document_engine.h"

#include "cloud/accounts/backend_clock.h"
#include "cloud/back_end_exception.h"
#include "cloud/documents/document_constants.h"
#include "cloud/documents/engine_views.h"
#include "cloud/documents/hinted_pair_page.h"
#include "cloud/documents/index_key_encoder.h"
#include "cloud/documents/value_codec.h"
#include "cloud/store_failure_log.h"

#include <QDebug>
#include <QDir>
#include <QtEndian>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>
#include <set>
#include <unordered_set>
#include <cmath>
#include <exception>
#include <functional>
#include <limits>
#include <utility>
#include <variant>

namespace cloud {

namespace {

// Calls `done` on leaving its scope, with whether an exception is leaving it.
class CommitReport {
public:
    explicit CommitReport(std::function<void(bool failed)> done)
        : done_(std::move(done))
    {
    }
    ~CommitReport()
    {
        try {
            done_(std::uncaught_exceptions() > exceptions_);
        } catch (...) {
        }
    }
    CommitReport(const CommitReport &) = delete;
    CommitReport &operator=(const CommitReport &) = delete;

private:
    std::function<void(bool)> done_;
    int exceptions_ = std::uncaught_exceptions();
};

// Below this many matches an equality filter drives a limited query; above it (or above a bound
// that grows with the collection), walking the sort key's index finds the first page sooner.
constexpr qint64 kSelectiveFilterRows = 2048;
// The most index rows a filter's count reads, however large the collection.
constexpr qint64 kMaxCountedRows = 65536;
// Documents written to a collection before a remembered count is counted again (at least).
constexpr qint64 kStaleWrites = 64;
// Remembered filter counts; past this the memory starts over.
constexpr size_t kRememberedFilters = 4096;
// The change log keeps at least this many entries for listeners of slower processes.
constexpr qint64 kChangeLogKeep = 50000;

using Bind = SqlParams::Value;

// The index rows as the walk's statements name them.
const IndexTable kFieldIndex{QStringLiteral("field_index"), QStringLiteral("value")};

// The substring index: one row per document of a collection whose plan names a text field, its
// strings joined (IndexPlan::textBody), under the document's row id. Trigrams find a needle of
// three characters or more; a row is read by its id to test a shorter one.
const char *const kCreateTextIndex =
    "CREATE VIRTUAL TABLE doc_text USING fts5(coll UNINDEXED, body, tokenize='trigram case_sensitive 1')";
// The shortest needle the trigrams can find.
constexpr int kTrigram = 3;

void sortKeyFunction(sqlite3_context *context, int, sqlite3_value **args);

} // namespace

// A cached prepared statement, reset and cleared when the helper goes out of scope.
class SqliteDocumentEngine::Statement {
public:
    Statement(SqliteDocumentEngine &engine, const std::string &sql)
        : engine_(engine)
        , stmt_(engine.prepare(sql))
    {
    }
    ~Statement()
    {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    Statement &bind(int index, qint64 v)
    {
        check(sqlite3_bind_int64(stmt_, index, v));
        return *this;
    }
    Statement &bind(int index, const QByteArray &blob)
    {
        check(sqlite3_bind_blob(stmt_, index, blob.constData(), int(blob.size()), SQLITE_TRANSIENT));
        return *this;
    }
    // A blob of no bytes, which is not NULL.
    Statement &bindEmptyBlob(int index)
    {
        check(sqlite3_bind_zeroblob(stmt_, index, 0));
        return *this;
    }
    Statement &bind(int index, const QString &text)
    {
        const QByteArray utf8 = text.toUtf8();
        check(sqlite3_bind_text(stmt_, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT));
        return *this;
    }
    Statement &bindText(int index, const QByteArray &utf8)
    {
        check(sqlite3_bind_text(stmt_, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT));
        return *this;
    }
        Statement &bindAll(const std::vector<Bind> &binds)
    {
        int index = 1;
        for (const Bind &b : binds)
            std::visit([&](const auto &v) { bind(index++, v); }, b);
        return *this;
    }
    // True while a row is available.
    bool step()
    {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        engine_.fail(rc, QStringLiteral("a statement failed"));
    }
    // Steps to the end and makes the statement ready for new binds.
    void run()
    {
        while (step()) {
        }
        sqlite3_reset(stmt_);
    }
    sqlite3_stmt *handle() const { return stmt_; }
    qint64 integer(int column) const { return sqlite3_column_int64(stmt_, column); }
    bool isNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }
    QString text(int column) const
    {
        const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(stmt_, column));
        return QString::fromUtf8(p, sqlite3_column_bytes(stmt_, column));
    }
    QByteArray blob(int column) const
    {
        const auto *p = static_cast<const char *>(sqlite3_column_blob(stmt_, column));
        return QByteArray(p, sqlite3_column_bytes(stmt_, column));
    }
    std::pair<const char *, int> rawBlob(int column) const
    {
        const auto *p = static_cast<const char *>(sqlite3_column_blob(stmt_, column));
        return {p, sqlite3_column_bytes(stmt_, column)};
    }

private:
    void check(int rc)
    {
        if (rc != SQLITE_OK)
            engine_.fail(rc, QStringLiteral("binding a value failed"));
    }

    SqliteDocumentEngine &engine_;
    sqlite3_stmt *stmt_;
};

class SqliteDocumentEngine::SqlReader final : public EngineReader<SqliteDocumentEngine> {
public:
    explicit SqlReader(SqliteDocumentEngine &engine)
        : EngineReader(engine)
        , engine_(engine)
    {
    }
    std::optional<StoredDocument> get(const ResourcePath &path) override { return engine_.loadDocumentKept(path); }
    qint64 count(const QueryMatcher &matcher, const ListRestriction &restriction) override { return engine_.countQuery(matcher, restriction); }

private:
    SqliteDocumentEngine &engine_;
};

class SqliteDocumentEngine::SqlCommitView final : public EngineCommitView<SqliteDocumentEngine> {
public:
    using EngineCommitView::EngineCommitView;
};

SqliteDocumentEngine::SqliteDocumentEngine(const QString &file, const StoreFile::Options &options, IndexPlan plan)
    : file_(QFileInfo(file).absoluteFilePath())
    , plan_(std::move(plan))
{
    StoreFile::Options opening = options;
    opening.verifyPages = !options.pagesCheckedByOpener;
    opening.busyTimeoutMs = documents::kBusyTimeoutMs;
    opening.threadingFlag = SQLITE_OPEN_NOMUTEX;
    store_ = std::make_unique<StoreFile>(file_, opening, QString::fromLatin1(documents::kPlugin));
    db_ = store_->handle();
    sqlite3_extended_result_codes(db_, 1);
    try {
        const int rc = sqlite3_create_function_v2(db_, "korvaline_sort_key", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                                                  &sortKeyFunction, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            fail(rc, QStringLiteral("registering the sort key function"));
        // Each commit of a group runs in a savepoint, whose undo copies of the pages it changes
        // would otherwise go to a temporary file, two writes a page, beside the log's own. They
        // only serve a rollback within the open transaction, never a recovery, so memory is
        // enough: what survives a power cut is still only what the log's durable COMMIT holds.
        exec("PRAGMA temp_store=MEMORY");
        openSchema(options.mappedReads);
    } catch (...) {
        for (auto &entry : statements_)
            sqlite3_finalize(entry.second);
        statements_.clear();
        db_ = nullptr;
        store_.reset();
        throw;
    }
    lastDataVersion_ = dataVersion();
}

SqliteDocumentEngine::~SqliteDocumentEngine()
{
    for (auto &entry : statements_)
        sqlite3_finalize(entry.second);
    if (logDescriptor_ >= 0)
        ::close(logDescriptor_);
}

void SqliteDocumentEngine::fail(int rc, const QString &what) const
{
    lastFailure_ = rc;
    lastSystemError_ = StoreFailureLog::systemErrorOf(db_);
    if (db_ && rc == SQLITE_CONSTRAINT_COMMITHOOK)
        StoreFile::throwIfReplaced(db_, QString::fromLatin1(documents::kPlugin));
    const QString detail = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString::fromUtf8(sqlite3_errstr(rc));
    switch (rc & 0xFF) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_FORMAT:
        throw BackEndException(documents::kPlugin, codes::kFailedPrecondition,
                                QStringLiteral("The document store %1 is damaged (%2: %3).").arg(file_, what, detail));
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        throw BackEndException(documents::kPlugin, codes::kUnavailable,
                                QStringLiteral("The document store %1 is busy in another process (%2).").arg(file_, what));
    case SQLITE_INTERRUPT:
        throw BackEndException(documents::kPlugin, codes::kDeadlineExceeded,
                                QStringLiteral("The request took longer than the server allows; narrow the query."));
    case SQLITE_FULL:
        throw BackEndException(documents::kPlugin, codes::kResourceExhausted,
                                QStringLiteral("The document store %1 has no room left (%2).").arg(file_, what));
    case SQLITE_CANTOPEN:
    case SQLITE_IOERR:
    case SQLITE_PERM:
    case SQLITE_READONLY:
    case SQLITE_AUTH:
        throw BackEndException(documents::kPlugin, codes::kUnavailable,
                                QStringLiteral("The document store %1 cannot be used (%2: %3).").arg(file_, what, detail));
    default:
        throw BackEndException(documents::kPlugin, codes::kInternal,
                                QStringLiteral("The document store %1 failed (%2: %3).").arg(file_, what, detail));
    }
}

sqlite3_stmt *SqliteDocumentEngine::prepare(const std::string &sql)
{
    const auto it = statements_.find(sql);
    if (it != statements_.end())
        return it->second;
    sqlite3_stmt *stmt = nullptr;
    const int rc = sqlite3_prepare_v3(db_, sql.c_str(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    if (rc != SQLITE_OK)
        fail(rc, QStringLiteral("preparing a statement"));
    statements_.emplace(sql, stmt);
    return stmt;
}

void SqliteDocumentEngine::exec(const char *sql)
{
    char *error = nullptr;
    const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &error);
    sqlite3_free(error);
    if (rc != SQLITE_OK)
        fail(rc, QString::fromUtf8(sql).section(QLatin1Char(' '), 0, 2));
}

qint64 SqliteDocumentEngine::dataVersion()
{
    Statement st(*this, "PRAGMA data_version");
    return st.step() ? st.integer(0) : 0;
}

namespace {

void putLength(QByteArray &out, qsizetype n)
{
    const quint32 le = qToLittleEndian(quint32(n));
    out.append(reinterpret_cast<const char *>(&le), 4);
}

// Reads one length at `at`; false when the blob ends too soon.
bool takeLength(const char *data, qsizetype size, qsizetype &at, qsizetype &n)
{
    if (size - at < 4)
        return false;
    n = qsizetype(qFromLittleEndian<quint32>(data + at));
    at += 4;
    return n <= size - at;
}

// Walks a packed doc_keys blob; `visit(field, fieldSize, kind, key, keySize)` returns false to
// stop. False when the blob is malformed.
template<class Visit>
bool walkPacked(const char *data, qsizetype size, Visit &&visit)
{
    qsizetype at = 0;
    while (at < size) {
        qsizetype fieldSize = 0;
        if (!takeLength(data, size, at, fieldSize))
            return false;
        const char *field = data + at;
        at += fieldSize;
        if (at >= size)
            return false;
        const int kind = static_cast<unsigned char>(data[at++]);
        qsizetype keySize = 0;
        if (!takeLength(data, size, at, keySize))
            return false;
        const char *key = data + at;
        at += keySize;
        if (!visit(field, fieldSize, kind, key, keySize))
            return true;
    }
    return true;
}

// korvaline_sort_key(keys, field): the key of `field`'s own value in a doc_keys blob, or NULL
// when the document lacks the field. Lets a sort read a document's key from one row.
void sortKeyFunction(sqlite3_context *context, int, sqlite3_value **args)
{
    const auto *data = static_cast<const char *>(sqlite3_value_blob(args[0]));
    const qsizetype size = sqlite3_value_bytes(args[0]);
    const auto *wanted = static_cast<const char *>(sqlite3_value_blob(args[1]));
    const qsizetype wantedSize = sqlite3_value_bytes(args[1]);
    bool found = false;
    const bool wellFormed = walkPacked(data, size, [&](const char *field, qsizetype fieldSize, int kind, const char *key, qsizetype keySize) {
        if (kind != IndexRow::kValue || fieldSize != wantedSize || memcmp(field, wanted, size_t(fieldSize)) != 0)
            return true;
        sqlite3_result_blob(context, key, int(keySize), SQLITE_TRANSIENT);
        found = true;
        return false;
    });
    if (!wellFormed)
        sqlite3_result_error_code(context, SQLITE_CORRUPT);
    else if (!found)
        sqlite3_result_null(context);
}

} // namespace

QByteArray SqliteDocumentEngine::packRows(std::vector<PackedRow> &rows)
{
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    QByteArray out;
    for (const PackedRow &row : rows) {
        putLength(out, row.field.size());
        out.append(row.field);
        out.append(char(row.kind));
        putLength(out, row.key.size());
        out.append(row.key);
    }
    return out;
}

std::vector<SqliteDocumentEngine::PackedRow> SqliteDocumentEngine::unpackRows(const char *data, qsizetype size) const
{
    std::vector<PackedRow> rows;
    const bool wellFormed = walkPacked(data, size, [&](const char *field, qsizetype fieldSize, int kind, const char *key, qsizetype keySize) {
        rows.push_back({QByteArray(field, fieldSize), kind, QByteArray(key, keySize)});
        return true;
    });
    if (!wellFormed)
        fail(SQLITE_CORRUPT, QStringLiteral("reading a document's index keys"));
    return rows;
}

std::vector<SqliteDocumentEngine::PackedRow> SqliteDocumentEngine::packedRows(const MapValue &fields, const IndexPlan::Collection *plan)
{
    std::vector<PackedRow> rows;
    for (IndexRow &row : indexRows(fields, plan))
        rows.push_back({row.field.toUtf8(), row.kind, std::move(row.key)});
    return rows;
}

QByteArray SqliteDocumentEngine::packIndexRows(const MapValue &fields, const IndexPlan::Collection *plan)
{
    std::vector<PackedRow> rows = packedRows(fields, plan);
    return packRows(rows);
}

void SqliteDocumentEngine::openSchema(bool mappedReads)
{
    exec("PRAGMA foreign_keys=OFF");
    // Queries jump between index and document pages; a roomy page cache and memory-mapped reads
    // keep them off the read() system call.
    exec("PRAGMA cache_size=-65536");
    if (mappedReads)
        exec("PRAGMA mmap_size=268435456");

    const auto hasTable = [&](const char *name) {
        Statement st(*this, "SELECT count(*) FROM sqlite_master WHERE type='table' AND name=?1");
        st.bind(1, QString::fromLatin1(name));
        return st.step() && st.integer(0) > 0;
    };
    const auto recordedPlan = [&] {
        Statement st(*this, "SELECT value FROM meta WHERE key = ?1");
        st.bind(1, QString::fromLatin1(kPlanKey));
        return st.step() ? st.text(0).toLatin1() : QByteArray();
    };
    const QByteArray fingerprint = plan_.fingerprint();
    // Asked first, so opening an up-to-date store never waits for the write lock.
    if (store_->layoutVersion() >= StoreFile::kLayoutVersion && hasTable("documents") && hasTable("doc_keys") && hasTable("commit_log")
        && hasTable("trigger_outbox") && hasTable("doc_text") && recordedPlan() == fingerprint)
        return;
    exec("BEGIN IMMEDIATE");
    try {
        // Another process may have laid out or brought up the store meanwhile.
        if (!hasTable("documents")) {
            exec("CREATE TABLE collections(id INTEGER PRIMARY KEY, path TEXT NOT NULL UNIQUE)");
            exec("CREATE TABLE documents(id INTEGER PRIMARY KEY, coll INTEGER NOT NULL, doc_id TEXT NOT NULL,"
                 " fields BLOB NOT NULL, create_time INTEGER NOT NULL, update_time INTEGER NOT NULL,"
                 " version INTEGER NOT NULL, created_by TEXT NOT NULL DEFAULT '', UNIQUE(coll, doc_id))");
            exec("CREATE TABLE field_index(coll INTEGER NOT NULL, field TEXT NOT NULL, kind INTEGER NOT NULL,"
                 " value BLOB NOT NULL, doc INTEGER NOT NULL, PRIMARY KEY(coll, field, kind, value, doc)) WITHOUT ROWID");
            exec("CREATE TABLE doc_keys(doc INTEGER PRIMARY KEY, keys BLOB NOT NULL)");
            exec("CREATE TABLE changes(seq INTEGER PRIMARY KEY AUTOINCREMENT, coll INTEGER NOT NULL, doc_id TEXT NOT NULL)");
            exec(kCreateTextIndex);
        } else if (!hasTable("doc_keys") || !hasTable("doc_text") || recordedPlan() != fingerprint) {
            // The first layout found a document's rows through a second index on field_index;
            // the second indexed every field; the third had no substring index. All get the rows
            // of the plan this build declares.
            if (!hasTable("doc_keys"))
                exec("CREATE TABLE doc_keys(doc INTEGER PRIMARY KEY, keys BLOB NOT NULL)");
            if (!hasTable("doc_text"))
                exec(kCreateTextIndex);
            exec("DROP INDEX IF EXISTS field_index_doc");
            rebuildIndex();
        }
        // Beside the documents, where no query of a client reaches: what became of each commit
        // id, and the trigger runs that commits started and that have not finished.
        exec("CREATE TABLE IF NOT EXISTS commit_log(account TEXT NOT NULL, commit_id TEXT NOT NULL, committed INTEGER NOT NULL,"
             " at_ms INTEGER NOT NULL, PRIMARY KEY(account, commit_id)) WITHOUT ROWID");
        exec("CREATE INDEX IF NOT EXISTS commit_log_age ON commit_log(at_ms)");
        exec("CREATE TABLE IF NOT EXISTS trigger_outbox(id INTEGER PRIMARY KEY AUTOINCREMENT, trigger TEXT NOT NULL, path TEXT NOT NULL,"
             " before BLOB, after BLOB NOT NULL, created_by TEXT NOT NULL, written_by TEXT NOT NULL, attempts INTEGER NOT NULL DEFAULT 0)");
        Statement plan(*this, "INSERT OR REPLACE INTO meta(key, value) VALUES (?1, ?2)");
        plan.bind(1, QString::fromLatin1(kPlanKey)).bind(2, QString::fromLatin1(fingerprint)).run();
        if (store_->layoutVersion() < StoreFile::kLayoutVersion) {
            Statement mark(*this, "UPDATE meta SET value = ?1 WHERE key = 'schema'");
            mark.bind(1, QString::number(StoreFile::kLayoutVersion)).run();
        }
        exec("COMMIT");
    } catch (...) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

void SqliteDocumentEngine::rebuildIndex()
{
    exec("DELETE FROM field_index");
    exec("DELETE FROM doc_keys");
    exec("DELETE FROM doc_text");
    Statement docs(*this, "SELECT d.id, d.coll, c.path, d.fields FROM documents d JOIN collections c ON c.id = d.coll ORDER BY d.id");
    Statement ins(*this, "INSERT OR IGNORE INTO field_index(coll, field, kind, value, doc) VALUES (?1, ?2, ?3, ?4, ?5)");
    Statement keys(*this, "INSERT INTO doc_keys(doc, keys) VALUES (?1, ?2)");
    Statement texts(*this, "INSERT INTO doc_text(rowid, coll, body) VALUES (?1, ?2, ?3)");
    while (docs.step()) {
        const qint64 doc = docs.integer(0);
        const qint64 coll = docs.integer(1);
        const auto [data, size] = docs.rawBlob(3);
        const IndexPlan::Collection *plan = planOf(coll, ResourcePath::collection(docs.text(2)));
        const MapValue fields = ValueCodec::decodeFields(data, size);
        if (const std::optional<QString> body = textBody(fields, plan))
            texts.bind(1, doc).bind(2, coll).bind(3, *body).run();
        std::vector<PackedRow> rows = packedRows(fields, plan);
        if (rows.empty())
            continue;
        const QByteArray packed = packRows(rows);
        for (const PackedRow &row : rows)
            ins.bind(1, coll).bindText(2, row.field).bind(3, qint64(row.kind)).bind(4, row.key).bind(5, doc).run();
        keys.bind(1, doc).bind(2, packed).run();
    }
}

const IndexPlan::Collection *SqliteDocumentEngine::planOf(qint64 coll, const ResourcePath &collection)
{
    const auto it = collectionPlans_.find(coll);
    if (it != collectionPlans_.end())
        return it->second;
    const IndexPlan::Collection *plan = plan_.find(collection.lastSegment());
    collectionPlans_.emplace(coll, plan);
    return plan;
}

ScanQuestions SqliteDocumentEngine::scanQuestions(qint64 coll, const IndexPlan::Collection *plan, const ResourcePath &collection)
{
    return {[this, plan, collection](const FieldPath &field) { return indexed_.has(plan, collection, field); },
            [this, coll](const QueryDefinition::Filter &filter, qint64 limit) { return drivesLimitedQuery(coll, filter, limit); }};
}

qint64 SqliteDocumentEngine::collectionId(const QString &collectionPath, bool create)
{
    const std::string key = collectionPath.toStdString();
    const auto it = collectionIds_.find(key);
    if (it != collectionIds_.end())
        return it->second;
    {
        Statement st(*this, "SELECT id FROM collections WHERE path = ?1");
        st.bind(1, collectionPath);
        if (st.step()) {
            const qint64 id = st.integer(0);
            collectionIds_.emplace(key, id);
            return id;
        }
    }
    if (!create)
        return 0;
    Statement insert(*this, "INSERT INTO collections(path) VALUES (?1)");
    insert.bind(1, collectionPath).run();
    const qint64 id = sqlite3_last_insert_rowid(db_);
    collectionIds_.emplace(key, id);
    return id;
}

std::optional<StoredDocument> SqliteDocumentEngine::loadDocument(const ResourcePath &path)
{
    const qint64 coll = collectionId(path.parent().toString(), false);
    if (coll == 0)
        return std::nullopt;
    Statement st(*this, "SELECT fields, create_time, update_time, version, created_by FROM documents WHERE coll = ?1 AND doc_id = ?2");
    st.bind(1, coll).bind(2, path.lastSegment());
    if (!st.step())
        return std::nullopt;
    StoredDocument doc;
    doc.path = path;
    const auto [data, size] = st.rawBlob(0);
    doc.fields = readFields(path, data, size, false);
    doc.createTime = Timestamp::fromMicrosecondsSinceEpoch(st.integer(1));
    doc.updateTime = Timestamp::fromMicrosecondsSinceEpoch(st.integer(2));
    doc.version = st.integer(3);
    doc.createdBy = st.text(4);
    return doc;
}

std::optional<SqliteDocumentEngine::ReadStamp> SqliteDocumentEngine::readStamp()
{
    // Inside a write transaction, or a read nested in one, this connection's own pending writes
    // count, which no stamp tells.
    if (!ownRead_)
        return std::nullopt;
    if (!keptChecked_) {
        // The data version moves only as a read transaction starts, so this is the snapshot's;
        // it stands still for this connection's own commits, which its count of changed rows
        // covers.
        const ReadStamp stamp{dataVersion(), qint64(sqlite3_total_changes64(db_))};
        if (stamp != keptStamp_) {
            kept_.clear();
            keptStamp_ = stamp;
        }
        keptChecked_ = true;
    }
    return keptStamp_;
}

std::optional<StoredDocument> SqliteDocumentEngine::loadDocumentKept(const ResourcePath &path)
{
    if (!readStamp())
        return loadDocument(path);
    return keptDocument(kept_, path, [&] { return loadDocument(path); });
}

std::optional<StoredDocument> SqliteDocumentEngine::loadDocument(const ResourcePath &collection, qint64 rowId, bool onlyWanted)
{
    Statement st(*this, "SELECT doc_id, fields, create_time, update_time, version, created_by FROM documents WHERE id = ?1");
    st.bind(1, rowId);
    if (!st.step())
        return std::nullopt;
    return documentAt(st, 0, collection, onlyWanted);
}

StoredDocument SqliteDocumentEngine::documentAt(const Statement &st, int first, const ResourcePath &collection, bool onlyWanted)
{
    StoredDocument doc;
    doc.path = collection.child(st.text(first));
    const auto [data, size] = st.rawBlob(first + 1);
    doc.fields = readFields(doc.path, data, size, onlyWanted);
    doc.createTime = Timestamp::fromMicrosecondsSinceEpoch(st.integer(first + 2));
    doc.updateTime = Timestamp::fromMicrosecondsSinceEpoch(st.integer(first + 3));
    doc.version = st.integer(first + 4);
    doc.createdBy = st.text(first + 5);
    return doc;
}

MapValue SqliteDocumentEngine::readFields(const ResourcePath &path, const char *data, int size, bool onlyWanted)
{
    return StoredCapture::read(capture_, path, data, size, onlyWanted);
}

std::vector<ResourcePath> SqliteDocumentEngine::descendantPaths(const ResourcePath &document)
{
    // A prefix compare instead of LIKE: ids may hold "%" and "_".
    const QString prefix = document.toString() + QLatin1Char('/');
    Statement st(*this, "SELECT c.path, d.doc_id FROM documents d JOIN collections c ON c.id = d.coll"
                        " WHERE substr(c.path, 1, length(?1)) = ?1 ORDER BY c.path, d.doc_id");
    st.bind(1, prefix);
    std::vector<ResourcePath> paths;
    while (st.step())
        paths.push_back(ResourcePath::collection(st.text(0)).child(st.text(1)));
    return paths;
}

namespace {

// The needles of a "text-contains" filter.
QStringList needlesOf(const QueryDefinition::Filter &filter)
{
    if (filter.value.isString())
        return {filter.value.toString()};
    QStringList needles;
    for (const Value &needle : filter.value.toArray())
        needles.append(needle.toString());
    return needles;
}

} // namespace

SqliteDocumentEngine::TextSearch SqliteDocumentEngine::textSearch(const QueryDefinition &definition, const IndexPlan::Collection *plan)
{
    TextSearch text;
    for (size_t i = 0; i < definition.filters.size(); ++i) {
        const QueryDefinition::Filter &f = definition.filters[i];
        if (f.op != QueryDefinition::Operator::ContainsText || !plan || f.field.toString() != plan->textField)
            continue;
        text.filter = int(i);
        text.needles = needlesOf(f);
        // A needle holding the separator could match across two strings of the row; the
        // documents decide on it, and the row only narrows.
        text.exact = std::none_of(text.needles.begin(), text.needles.end(), [](const QString &n) { return n.contains(IndexPlan::kTextSeparator); });
        text.trigrams = text.exact && std::all_of(text.needles.begin(), text.needles.end(), [](const QString &n) { return n.size() >= kTrigram; });
        QStringList phrases;
        for (QString needle : std::as_const(text.needles))
            phrases.append(QLatin1Char('"') + needle.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"'));
        text.match = QStringLiteral("body : (%1)").arg(phrases.join(QStringLiteral(" OR ")));
        break;
    }
    return text;
}

// The test of one candidate's row: its body holds one of the needles.
void SqliteDocumentEngine::textCondition(const TextSearch &text, const QString &docExpr, QString &sql, SqlParams &params)
{
    QStringList tests;
    for (const QString &needle : text.needles)
        tests.append(QStringLiteral("instr(tx.body, %1) > 0").arg(params.add(needle)));
    sql += QStringLiteral(" AND EXISTS (SELECT 1 FROM doc_text tx WHERE tx.rowid = %1 AND (%2))").arg(docExpr, tests.join(QStringLiteral(" OR ")));
}

bool SqliteDocumentEngine::textIsSelective(qint64 coll, const TextSearch &text, qint64 limit)
{
    const qint64 size = collectionSize(coll);
    const qint64 cap = std::clamp<qint64>(qint64(std::sqrt(double(std::max<qint64>(limit, 1)) * double(size))), kSelectiveFilterRows, kMaxCountedRows);
    const std::string key = "text\0" + std::to_string(coll) + '\0' + text.match.toStdString();
    const qint64 writes = collectionWrites_[coll];
    const auto it = selectivity_.find(key);
    if (it != selectivity_.end()) {
        const Selectivity &known = it->second;
        const bool fresh = writes - known.writesThen <= std::max<qint64>(kStaleWrites, known.rows / 4);
        if (fresh && (known.rows < known.cap || cap <= known.cap))
            return known.rows < cap;
    }
    Statement st(*this, "SELECT count(*) FROM (SELECT 1 FROM doc_text t WHERE t.doc_text MATCH ?1 AND t.coll = ?2 LIMIT ?3)");
    st.bind(1, text.match).bind(2, coll).bind(3, cap);
    const qint64 rows = st.step() ? st.integer(0) : 0;
    if (selectivity_.size() >= kRememberedFilters)
        selectivity_.clear();
    selectivity_[key] = Selectivity{rows, cap, writes};
    return rows < cap;
}

qint64 SqliteDocumentEngine::collectionSize(qint64 coll)
{
    const auto it = collectionSizes_.find(coll);
    if (it != collectionSizes_.end())
        return it->second;
    Statement st(*this, "SELECT count(*) FROM documents WHERE coll = ?1");
    st.bind(1, coll);
    const qint64 size = st.step() ? st.integer(0) : 0;
    collectionSizes_.emplace(coll, size);
    return size;
}

bool SqliteDocumentEngine::drivesLimitedQuery(qint64 coll, const QueryDefinition::Filter &filter, qint64 limit)
{
    // The filter's rows are all read and sorted by the page's key; walking the key's index instead
    // reads about limit * size / matches rows. Counting stops where walking becomes the cheaper way.
    const qint64 size = collectionSize(coll);
    const qint64 cap = std::clamp<qint64>(qint64(std::sqrt(double(std::max<qint64>(limit, 1)) * double(size))), kSelectiveFilterRows, kMaxCountedRows);

    SqlParams params(SqlParams::Style::Sqlite);
    QString condition = QStringLiteral("e.coll = %1 AND ").arg(params.add(coll));
    indexCondition(filter, kFieldIndex, QStringLiteral("e"), condition, params);
    std::string key = condition.toStdString();
    for (const Bind &b : params.values()) {
        key += '\0';
        std::visit([&](const auto &v) {
            if constexpr (std::is_same_v<std::decay_t<decltype(v)>, qint64>)
                key += std::to_string(v);
            else if constexpr (std::is_same_v<std::decay_t<decltype(v)>, QByteArray>)
                key.append(v.constData(), size_t(v.size()));
            else
                key += v.toStdString();
        }, b);
    }

    const qint64 writes = collectionWrites_[coll];
    const auto it = selectivity_.find(key);
    if (it != selectivity_.end()) {
        const Selectivity &known = it->second;
        // Counts go stale as documents change; a plan built on a stale count is slower, never wrong.
        const bool fresh = writes - known.writesThen <= std::max<qint64>(kStaleWrites, known.rows / 4);
        const bool exact = known.rows < known.cap;
        if (fresh && (exact || cap <= known.cap))
            return known.rows < cap;
    }

    const QString sql = QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM field_index e WHERE %1 LIMIT %2)").arg(condition).arg(cap);
    Statement st(*this, sql.toStdString());
    st.bindAll(params.values());
    const qint64 rows = st.step() ? st.integer(0) : 0;
    if (selectivity_.size() >= kRememberedFilters)
        selectivity_.clear();
    selectivity_[key] = Selectivity{rows, cap, writes};
    return rows < cap;
}

std::vector<StoredDocument> SqliteDocumentEngine::runQuery(const QueryMatcher &matcher, const ListRestriction &restriction)
{
    const QueryDefinition &definition = matcher.definition();
    const qint64 coll = collectionId(definition.collection.toString(), false);
    if (coll == 0)
        return {};
    const IndexPlan::Collection *plan = planOf(coll, definition.collection);
    const ScanQuestions ask = scanQuestions(coll, plan, definition.collection);

    // Needles in few documents: the substring index names the candidates, and a page is sorted
    // from them. Needles in many leave the scan to the sort key's index, each candidate's row
    // tested on the way.
    const TextSearch text = textSearch(definition, plan);
    const bool byId = matcher.normalizedOrder().front().field.isDocumentId();
    const bool textDrives = text.filter >= 0 && text.trigrams && (!definition.limit || byId || textIsSelective(coll, text, *definition.limit));
    SqlReader again(*this);
    return answerQuery(matcher, restriction, plan, textDrives, ask, again, [&](const ScanPlan &scan) {
        SqlParams params(SqlParams::Style::Sqlite);
        ScanStatement statement = scanSource(scan, definition, text, coll, params);
        narrowScan(statement, scan, definition, text, ask.hasRows, params);
        // The restriction's hint skips documents its predicate would refuse, before they are read
        // and decoded. One EXISTS per condition on the driving row's document: each probes the
        // full key of field_index, and none waits for the document row.
        statement.where += hintCondition(restriction, ask.hasRows, kFieldIndex, statement.collParam, statement.docExpr, params);
        return readScan(statement, scan, matcher, restriction, params);
    });
}

namespace {

// korvaline_sort_key over a doc_keys row: the key of `field`'s own value. The field goes in as a
// literal: the statement's text stays one for every query on the field.
QString sortKeyCall(const QString &keys, const FieldPath &field)
{
    return QStringLiteral("korvaline_sort_key(%1, X'%2')").arg(keys, QString::fromLatin1(field.toString().toUtf8().toHex()));
}

} // namespace

SqliteDocumentEngine::ScanStatement SqliteDocumentEngine::scanSource(const ScanPlan &scan, const QueryDefinition &definition, const TextSearch &text,
                                                                     qint64 coll, SqlParams &params)
{
    ScanStatement s;
    s.collParam = params.add(coll);
    const bool sortIndex = !scan.byId && scan.limited;
    // When SQLite sorts the candidates of a page (a filter drives it), only row ids and sort keys
    // go through the sort, each key read from the document's doc_keys row; the few documents that
    // reach the page are read and decoded one by one. Everywhere else rows arrive in order and
    // carry their document.
    s.lazy = scan.limited && (scan.driver >= 0 || scan.textDrives);
    s.keyExpr = !sortIndex ? QStringLiteral("d.doc_id") : s.lazy ? QStringLiteral("v") : QStringLiteral("o.value");
    s.docExpr = scan.byId ? QStringLiteral("d.id")
        : scan.textDrives ? QStringLiteral("t.rowid")
        : scan.driver >= 0 ? QStringLiteral("e.doc")
        : sortIndex       ? QStringLiteral("o.doc")
                          : QStringLiteral("d.id");
    if (s.lazy && sortIndex)
        s.columns = QStringLiteral("SELECT %1, %2 AS v").arg(s.docExpr, sortKeyCall(QStringLiteral("k.keys"), scan.first->field));
    else if (s.lazy)
        s.columns = QStringLiteral("SELECT %1, %2").arg(s.docExpr, s.keyExpr);
    else
        s.columns = QStringLiteral("SELECT d.id, %1, d.doc_id, d.fields, d.create_time, d.update_time, d.version, d.created_by").arg(s.keyExpr);

    // The candidates' own rows, then (for a page SQLite sorts) their sort keys or their documents.
    const auto candidates = [&](const QString &rowDoc) {
        if (sortIndex) {
            // Documents without the sort field are not in the result.
            s.tables << QStringLiteral("doc_keys k");
            s.where += QStringLiteral(" AND k.doc = %1 AND v IS NOT NULL").arg(rowDoc);
        } else {
            s.tables << QStringLiteral("documents d");
            s.where += QStringLiteral(" AND d.id = %1").arg(rowDoc);
            s.documentLast = !scan.byId;
        }
    };
    if (scan.textDrives) {
        s.tables << QStringLiteral("doc_text t");
        s.where = QStringLiteral("t.doc_text MATCH %1 AND t.coll = %2").arg(params.add(text.match), s.collParam);
        candidates(QStringLiteral("t.rowid"));
    } else if (scan.driver >= 0) {
        s.tables << QStringLiteral("field_index e");
        s.where = QStringLiteral("e.coll = %1 AND ").arg(s.collParam);
        indexCondition(definition.filters[size_t(scan.driver)], kFieldIndex, QStringLiteral("e"), s.where, params);
        candidates(QStringLiteral("e.doc"));
    } else if (scan.pair) {
        s.tables << QStringLiteral("field_index o") << QStringLiteral("documents d");
        s.documentLast = true;
        s.sortPrefix = IndexKeyEncoder::pairPrefix(indexKeyOf(definition.filters[size_t(scan.pairFilter)].value));
        s.where = QStringLiteral("o.coll = %1 AND o.field = %2 AND o.kind = %3 AND o.value >= %4 AND o.value < %5 AND d.id = o.doc")
                      .arg(s.collParam, params.add(pairIndexField(*scan.pair)))
                      .arg(scan.pair->match == IndexPlan::Pair::Match::ArrayContains ? IndexRow::kElementPair : IndexRow::kPair)
                      .arg(params.add(s.sortPrefix), params.add(IndexKeyEncoder::prefixEnd(s.sortPrefix)));
    } else if (sortIndex) {
        s.tables << QStringLiteral("field_index o") << QStringLiteral("documents d");
        s.documentLast = true;
        s.where = QStringLiteral("o.coll = %1 AND o.field = %2 AND o.kind = %3 AND d.id = o.doc")
                      .arg(s.collParam, params.add(scan.first->field.toString()))
                      .arg(IndexRow::kValue);
    } else {
        s.tables << QStringLiteral("documents d");
        s.where = QStringLiteral("d.coll = %1").arg(s.collParam);
    }
    sortKeyBounds(scan, definition, s.keyExpr, s.sortPrefix, s.where, params);
    return s;
}

void SqliteDocumentEngine::narrowScan(ScanStatement &s, const ScanPlan &scan, const QueryDefinition &definition, const TextSearch &text,
                                      const std::function<bool(const FieldPath &)> &hasRows, SqlParams &params)
{
    int alias = 0;
    for (const int i : narrowingFilters(scan, definition, text.filter, hasRows)) {
        const QueryDefinition::Filter &f = definition.filters[size_t(i)];
        const QString a = QStringLiteral("x%1").arg(alias++);
        // Index rows are found by their full key, the document's id last. A range would scan every
        // row of the field for each candidate: it is tested on the candidate's own key in
        // doc_keys, before its document is read.
        if (QueryDefinition::isRange(f.op)) {
            const QString keys = QStringLiteral("k") + a;
            s.where += QStringLiteral(" AND EXISTS (SELECT 1 FROM doc_keys %1 WHERE %1.doc = %2").arg(keys, s.docExpr);
            valueCondition(f, sortKeyCall(keys + QStringLiteral(".keys"), f.field), s.where, params);
            s.where += QLatin1Char(')');
        } else if (f.op == QueryDefinition::Operator::Equal || f.op == QueryDefinition::Operator::ArrayContains) {
            // One value: at most one index row per document, so a join says the same as EXISTS
            // without running a subquery per candidate.
            s.tables.insert(s.documentLast ? s.tables.size() - 1 : s.tables.size(), QStringLiteral("field_index %1").arg(a));
            s.where += QStringLiteral(" AND %1.coll = %2 AND %1.doc = %3 AND ").arg(a, s.collParam, s.docExpr);
            indexCondition(f, kFieldIndex, a, s.where, params);
        } else {
            s.where += QStringLiteral(" AND ") + rowExists(f, kFieldIndex, a, s.collParam, s.docExpr, params);
        }
    }
    // Needles the substring index does not drive: each candidate's row is tested, which costs one
    // look-up by its id.
    if (text.filter >= 0 && !scan.textDrives)
        textCondition(text, s.docExpr, s.where, params);
}

std::vector<StoredDocument> SqliteDocumentEngine::readScan(const ScanStatement &s, const ScanPlan &scan, const QueryMatcher &matcher,
                                                           const ListRestriction &restriction, SqlParams &params)
{
    QString sql = s.columns + QStringLiteral(" FROM ") + s.tables.join(QStringLiteral(" CROSS JOIN ")) + QStringLiteral(" WHERE ") + s.where;
    if (scan.limited)
        sql += QStringLiteral(" ORDER BY %1 %2").arg(s.keyExpr, scan.scanDescending ? QStringLiteral("DESC") : QStringLiteral("ASC"));
    // A sorted page asks SQLite for the first rows only, so it keeps a short heap instead of
    // sorting every candidate.
    const size_t windowParam = params.values().size();
    if (s.lazy)
        sql += QStringLiteral(" LIMIT ") + params.add(qint64(0));
    const std::string statement = sql.toStdString();

    // Documents a predicate of the access rules judges are read whole.
    const bool onlyWanted = capture_ && capture_->decidesAlone(matcher, restriction);
    const ResourcePath &parent = matcher.definition().collection;
    PageCollector page(matcher, restriction, scan.limited, scan.pageLimit);
    return readWindows(page, s.lazy ? firstWindow(scan, matcher.definition(), restriction) : 0, [&](qint64 window) {
        if (s.lazy)
            params.set(windowParam, window);
        Statement st(*this, statement);
        st.bindAll(params.values());
        qint64 rowsRead = 0;
        while (st.step()) {
            ++rowsRead;
            // The rows SQLite hands over are checked here, between its own steps.
            if ((rowsRead & 0xFF) == 0)
                checkReadDeadline();
            const auto [k, n] = scan.limited ? st.rawBlob(1) : std::pair<const char *, int>{nullptr, 0};
            const bool more = page.offer(st.integer(0), QByteArrayView(k, n), [&]() -> std::optional<StoredDocument> {
                if (s.lazy)
                    return loadDocument(parent, st.integer(0), onlyWanted);
                return documentAt(st, 2, parent, onlyWanted);
            });
            if (!more)
                break;
        }
        return rowsRead;
    });
}

namespace {

// A key that the index holds whole: equal keys then mean equal values.
bool wholeKey(const Value &value)
{
    return !value.isNaN() && IndexKeyEncoder::encode(value).size() < documents::kMaxIndexKeyBytes;
}

// Whether the index rows alone decide a filter for a count: every value's key whole, ranges
// only over times (whose keys are short and whose order is the values').
bool countableFilter(const QueryDefinition::Filter &filter)
{
    using Op = QueryDefinition::Operator;
    if (filter.field.isDocumentId())
        return false;
    switch (filter.op) {
    case Op::Equal:
    case Op::ArrayContains:
        return wholeKey(filter.value);
    case Op::In:
    case Op::ArrayContainsAny: {
        const ArrayValue &values = filter.value.toArray();
        return std::all_of(values.begin(), values.end(), wholeKey);
    }
    case Op::LessThan:
    case Op::LessThanOrEqual:
    case Op::GreaterThan:
    case Op::GreaterThanOrEqual:
        return filter.value.isTimestamp();
    case Op::NotEqual:
    case Op::NotIn:
    case Op::ContainsText:
        return false;
    }
    return false;
}

} // namespace

std::optional<qint64> SqliteDocumentEngine::countFromIndex(qint64 coll, const IndexPlan::Collection *plan, const QueryMatcher &matcher,
                                                           const ListRestriction &restriction)
{
    const QueryDefinition &definition = matcher.definition();
    if (definition.startAt || definition.endAt)
        return std::nullopt;
    const auto hasRows = [&](const FieldPath &field) { return indexed_.has(plan, definition.collection, field); };
    const TextSearch text = textSearch(definition, plan);
    for (size_t i = 0; i < definition.filters.size(); ++i) {
        const QueryDefinition::Filter &f = definition.filters[i];
        const bool decided = int(i) == text.filter ? text.exact : (hasRows(f.field) && countableFilter(f));
        if (!decided)
            return std::nullopt;
    }
    std::vector<QueryDefinition::Filter> hints;
    if (restriction.predicate) {
        if (!restriction.hintsDecide || restriction.anyOf.empty())
            return std::nullopt;
        for (const IndexHint &hint : restriction.anyOf) {
            const QueryDefinition::Filter filter = hint.asFilter();
            if (!hasRows(filter.field) || !countableFilter(filter))
                return std::nullopt;
            hints.push_back(filter);
        }
    }
    // Ordering by a field leaves out the documents without it.
    std::vector<FieldPath> present;
    for (const QueryDefinition::Order &order : definition.orderBy) {
        if (order.field.isDocumentId())
            continue;
        if (!hasRows(order.field))
            return std::nullopt;
        present.push_back(order.field);
    }

    // One count per driving condition. Needles long enough drive one count whatever the hints;
    // otherwise, without hints there is one count, and with them one per hint: the documents of
    // hint i that meet no earlier hint, so a document that meets two counts once.
    const bool textDrives = text.filter >= 0 && text.trigrams;
    const int passes = hints.empty() || textDrives ? 1 : int(hints.size());
    qint64 total = 0;
    for (int pass = 0; pass < passes; ++pass) {
        std::vector<QueryDefinition::Filter> filters = definition.filters;
        int driver = -1;
        if (!hints.empty() && !textDrives) {
            filters.push_back(hints[size_t(pass)]);
            driver = int(filters.size()) - 1;
        }
        if (driver < 0 && !textDrives) {
            // The narrowest kind of condition the index answers in one range.
            for (size_t i = 0; i < filters.size() && driver < 0; ++i) {
                if (int(i) != text.filter && isSelective(filters[i].op))
                    driver = int(i);
            }
            for (size_t i = 0; i < filters.size() && driver < 0; ++i) {
                if (int(i) != text.filter && (filters[i].op == QueryDefinition::Operator::ArrayContainsAny || QueryDefinition::isRange(filters[i].op)))
                    driver = int(i);
            }
        }

        QString from;
        QString docExpr;
        QString sql;
        SqlParams params(SqlParams::Style::Sqlite);
        const QString collParam = params.add(coll);
        bool distinct = false;
        if (textDrives) {
            from = QStringLiteral("doc_text t");
            docExpr = QStringLiteral("t.rowid");
            sql = QStringLiteral("t.doc_text MATCH %1 AND t.coll = %2").arg(params.add(text.match), collParam);
        } else if (driver >= 0) {
            const QueryDefinition::Filter &f = filters[size_t(driver)];
            from = QStringLiteral("field_index e");
            docExpr = QStringLiteral("e.doc");
            sql = QStringLiteral("e.coll = %1 AND ").arg(collParam);
            indexCondition(f, kFieldIndex, QStringLiteral("e"), sql, params);
            // Two elements of one array may both be asked for.
            distinct = f.op == QueryDefinition::Operator::ArrayContainsAny;
        } else if (!present.empty()) {
            from = QStringLiteral("field_index e");
            docExpr = QStringLiteral("e.doc");
            sql = QStringLiteral("e.coll = %1 AND e.field = %2 AND e.kind = %3").arg(collParam, params.add(present.front().toString())).arg(IndexRow::kValue);
        } else {
            from = QStringLiteral("documents d");
            docExpr = QStringLiteral("d.id");
            sql = QStringLiteral("d.coll = %1").arg(collParam);
        }

        for (size_t i = 0; i < filters.size(); ++i) {
            const QueryDefinition::Filter &f = filters[i];
            if (int(i) == driver || int(i) == text.filter)
                continue;
            if (QueryDefinition::isRange(f.op)) {
                // A range is tested on the candidate's own key, not by walking the field's rows.
                sql += QStringLiteral(" AND EXISTS (SELECT 1 FROM doc_keys kr WHERE kr.doc = %1").arg(docExpr);
                valueCondition(f, sortKeyCall(QStringLiteral("kr.keys"), f.field), sql, params);
                sql += QLatin1Char(')');
                continue;
            }
            sql += QStringLiteral(" AND ") + rowExists(f, kFieldIndex, QStringLiteral("x%1").arg(i), collParam, docExpr, params);
        }
        if (text.filter >= 0 && !textDrives)
            textCondition(text, docExpr, sql, params);
        if (textDrives && !hints.empty()) {
            QStringList any;
            for (size_t h = 0; h < hints.size(); ++h)
                any.append(rowExists(hints[h], kFieldIndex, QStringLiteral("h%1").arg(h), collParam, docExpr, params));
            sql += QStringLiteral(" AND (%1)").arg(any.join(QStringLiteral(" OR ")));
        } else {
            for (int earlier = 0; earlier < pass; ++earlier)
                sql += rowExists(hints[size_t(earlier)], kFieldIndex, QStringLiteral("n%1").arg(earlier), collParam, docExpr, params, " AND NOT EXISTS");
        }
        for (size_t p = 0; p < present.size(); ++p) {
            if (!textDrives && driver < 0 && p == 0)
                continue; // the driving rows are that field's
            sql += QStringLiteral(" AND EXISTS (SELECT 1 FROM doc_keys kp WHERE kp.doc = %1 AND %2 IS NOT NULL)")
                       .arg(docExpr, sortKeyCall(QStringLiteral("kp.keys"), present[p]));
        }
        const QString statement = QStringLiteral("SELECT count(%1%2) FROM %3 WHERE %4")
                                      .arg(distinct ? QStringLiteral("DISTINCT ") : QString(), docExpr, from, sql);
        Statement st(*this, statement.toStdString());
        st.bindAll(params.values());
        total += st.step() ? st.integer(0) : 0;
        checkReadDeadline();
    }
    return total;
}

qint64 SqliteDocumentEngine::countQuery(const QueryMatcher &matcher, const ListRestriction &restriction)
{
    const QueryDefinition &definition = matcher.definition();
    const qint64 coll = collectionId(definition.collection.toString(), false);
    if (coll == 0)
        return 0;
    if (const std::optional<qint64> counted = countFromIndex(coll, planOf(coll, definition.collection), matcher, restriction))
        return *counted;
    // What the rows cannot decide, the documents do.
    QueryDefinition whole = definition;
    whole.limit.reset();
    return qint64(runQuery(QueryMatcher(whole), restriction).size());
}

void SqliteDocumentEngine::read(const std::function<void(Reader &)> &work)
{
    SqlReader reader(*this);
    if (inTransaction_) {
        work(reader);
        return;
    }
    // Prepared once: a read is often a single small query, and parsing these would show.
    Statement(*this, "BEGIN").run();
    inTransaction_ = true;
    ownRead_ = true;
    keptChecked_ = false;
    if (readBudgetMs_ > 0)
        readDeadlineMs_ = BackendClock::nowMs() + readBudgetMs_;
    try {
        work(reader);
    } catch (...) {
        inTransaction_ = false;
        ownRead_ = false;
        readDeadlineMs_ = 0;
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    inTransaction_ = false;
    ownRead_ = false;
    readDeadlineMs_ = 0;
    Statement(*this, "COMMIT").run();
}

void SqliteDocumentEngine::setReadBudget(qint64 milliseconds)
{
    readBudgetMs_ = std::max<qint64>(milliseconds, 0);
    // SQLite asks every few thousand steps of its machine; a long sort or scan inside one
    // statement ends there, not only between the rows it returns.
    if (readBudgetMs_ > 0)
        sqlite3_progress_handler(db_, 4096, &SqliteDocumentEngine::progress, this);
    else
        sqlite3_progress_handler(db_, 0, nullptr, nullptr);
}

void SqliteDocumentEngine::interrupt()
{
    interrupted_.store(true);
    sqlite3_interrupt(db_);
}

void SqliteDocumentEngine::releaseMemory()
{
    // The page cache may hold up to its 64 MiB after writing or reading large documents; the
    // pages come back from the file (or the system's cache of it) when next needed.
    sqlite3_db_release_memory(db_);
}

int SqliteDocumentEngine::progress(void *engine)
{
    const auto *self = static_cast<const SqliteDocumentEngine *>(engine);
    return self->pastReadDeadline() ? 1 : 0;
}

bool SqliteDocumentEngine::pastReadDeadline() const
{
    return interrupted_.load() || (readDeadlineMs_ > 0 && BackendClock::nowMs() >= readDeadlineMs_);
}

void SqliteDocumentEngine::checkReadDeadline() const
{
    if (pastReadDeadline())
        fail(SQLITE_INTERRUPT, QStringLiteral("reading"));
}

void SqliteDocumentEngine::writeDocument(const ResourcePath &path, const std::optional<StoredDocument> &before,
                                         const std::optional<StoredDocument> &after)
{
    if (!before && !after)
        return;
    const qint64 coll = collectionId(path.parent().toString(), true);
    qint64 rowId = 0;
    // The commit read every document it writes inside this transaction: one it did not find has
    // no row to look up.
    if (before) {
        Statement st(*this, "SELECT id FROM documents WHERE coll = ?1 AND doc_id = ?2");
        st.bind(1, coll).bind(2, path.lastSegment());
        if (st.step())
            rowId = st.integer(0);
    }
    // The rows the document has now, exactly as written, and the rows it will have: only the
    // difference touches field_index, so changing one field rewrites one row.
    std::vector<PackedRow> oldRows;
    if (rowId != 0) {
        Statement st(*this, "SELECT keys FROM doc_keys WHERE doc = ?1");
        st.bind(1, rowId);
        if (st.step()) {
            const auto [data, size] = st.rawBlob(0);
            oldRows = unpackRows(data, size);
        }
    }
    std::vector<PackedRow> newRows;
    QByteArray packed;
    if (after) {
        newRows = packedRows(after->fields, planOf(coll, path.parent()));
        packed = packRows(newRows);
    }
    std::sort(oldRows.begin(), oldRows.end());
    const auto [gone, added] = indexRowChange(oldRows, newRows);
    if (!gone.empty()) {
        Statement drop(*this, "DELETE FROM field_index WHERE coll = ?1 AND field = ?2 AND kind = ?3 AND value = ?4 AND doc = ?5");
        for (const PackedRow &row : gone)
            drop.bind(1, coll).bindText(2, row.field).bind(3, qint64(row.kind)).bind(4, row.key).bind(5, rowId).run();
    }

    ++collectionWrites_[coll];
    Statement change(*this, "INSERT INTO changes(coll, doc_id) VALUES (?1, ?2)");
    change.bind(1, coll).bind(2, path.lastSegment()).run();
    const qint64 sequence = sqlite3_last_insert_rowid(db_);

    // The substring index's row changes only with the strings it holds.
    std::optional<QString> newText;
    bool textChanged = false;
    if (const IndexPlan::Collection *plan = planOf(coll, path.parent()); plan && !plan->textField.isEmpty()) {
        newText = after ? textBody(after->fields, plan) : std::nullopt;
        std::optional<QString> old;
        if (rowId != 0) {
            Statement st(*this, "SELECT body FROM doc_text WHERE rowid = ?1");
            st.bind(1, rowId);
            if (st.step())
                old = st.text(0);
        }
        textChanged = old != newText;
        if (textChanged && old) {
            Statement drop(*this, "DELETE FROM doc_text WHERE rowid = ?1");
            drop.bind(1, rowId).run();
        }
    }

    if (!after) {
        Statement del(*this, "DELETE FROM documents WHERE id = ?1");
        del.bind(1, rowId).run();
        Statement keys(*this, "DELETE FROM doc_keys WHERE doc = ?1");
        keys.bind(1, rowId).run();
        if (const auto size = collectionSizes_.find(coll); size != collectionSizes_.end() && rowId != 0)
            --size->second;
    } else {
        const QByteArray blob = ValueCodec::encodeFields(after->fields);
        if (rowId != 0) {
            Statement up(*this, "UPDATE documents SET fields = ?1, update_time = ?2, version = ?3 WHERE id = ?4");
            up.bind(1, blob).bind(2, after->updateTime.microsecondsSinceEpoch()).bind(3, sequence).bind(4, rowId).run();
        } else {
            Statement ins(*this, "INSERT INTO documents(coll, doc_id, fields, create_time, update_time, version, created_by)"
                                 " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
            ins.bind(1, coll)
                .bind(2, path.lastSegment())
                .bind(3, blob)
                .bind(4, after->createTime.microsecondsSinceEpoch())
                .bind(5, after->updateTime.microsecondsSinceEpoch())
                .bind(6, sequence)
                .bind(7, after->createdBy)
                .run();
            rowId = sqlite3_last_insert_rowid(db_);
            if (const auto size = collectionSizes_.find(coll); size != collectionSizes_.end())
                ++size->second;
        }
        if (!added.empty()) {
            Statement ins(*this, "INSERT OR IGNORE INTO field_index(coll, field, kind, value, doc) VALUES (?1, ?2, ?3, ?4, ?5)");
            for (const PackedRow &row : added)
                ins.bind(1, coll).bindText(2, row.field).bind(3, qint64(row.kind)).bind(4, row.key).bind(5, rowId).run();
        }
        if (!gone.empty() || !added.empty()) {
            Statement keys(*this, "INSERT OR REPLACE INTO doc_keys(doc, keys) VALUES (?1, ?2)");
            keys.bind(1, rowId).bind(2, packed).run();
        }
        if (textChanged && newText) {
            Statement text(*this, "INSERT INTO doc_text(rowid, coll, body) VALUES (?1, ?2, ?3)");
            text.bind(1, rowId).bind(2, coll).bind(3, *newText).run();
        }
    }
    if (sequence % 1024 == 0) {
        Statement prune(*this, "DELETE FROM changes WHERE seq <= ?1");
        prune.bind(1, sequence - kChangeLogKeep).run();
    }
}

std::optional<bool> SqliteDocumentEngine::commitOutcome(const QString &account, const QString &commitId)
{
    Statement st(*this, "SELECT committed FROM commit_log WHERE account = ?1 AND commit_id = ?2");
    st.bind(1, account).bind(2, commitId);
    if (!st.step())
        return std::nullopt;
    return st.integer(0) != 0;
}

void SqliteDocumentEngine::recordCommit(const QString &account, const QString &commitId, bool committed)
{
    const qint64 nowMs = BackendClock::nowMs();
    Statement put(*this, "INSERT OR REPLACE INTO commit_log(account, commit_id, committed, at_ms) VALUES (?1, ?2, ?3, ?4)");
    put.bind(1, account).bind(2, commitId).bind(3, qint64(committed ? 1 : 0)).bind(4, nowMs).run();
    // Now and then, not at every commit: the age index makes it one short range delete.
    if (recordsWritten_++ % 256 == 0) {
        Statement prune(*this, "DELETE FROM commit_log WHERE at_ms < ?1");
        prune.bind(1, nowMs - kCommitRecordKeepMs).run();
    }
}

bool SqliteDocumentEngine::settleCommit(const QString &account, const QString &commitId)
{
    if (inTransaction_) {
        throw BackEndException(documents::kPlugin, codes::kFailedPrecondition,
                                QStringLiteral("A commit cannot be settled while the store is being read."));
    }
    exec("BEGIN IMMEDIATE");
    bool committed = false;
    try {
        const std::optional<bool> known = commitOutcome(account, commitId);
        if (known)
            committed = *known;
        else
            recordCommit(account, commitId, false);
        exec("COMMIT");
    } catch (...) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    return committed;
}

bool SqliteDocumentEngine::deferLogFlush()
{
    // In write-ahead logging, NORMAL writes a COMMIT's frames to the log without syncing it; a
    // checkpoint still syncs the log before it copies frames into the file, and a log started
    // anew still has its header synced. A power cut before the flush loses whole commits from
    // the log's end (each frame's checksum chains to the one before), never a part of one, and
    // never a commit whose flush returned.
    // Through the gathering layer a FULL COMMIT's log sync becomes the one write of its frames,
    // and is no sync: the same durability as NORMAL, with a group's frames written in one call.
    exec(store_->logWritesGathered() ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL");
    // A checkpoint runs inside the COMMIT that crosses the threshold and holds up every commit
    // queued behind it while it syncs the log and the file. Ten times SQLite's default interval
    // (about 40 MB of log) runs it a tenth as often, and a page rewritten by many groups between
    // two checkpoints is copied into the file once.
    exec("PRAGMA wal_autocheckpoint=10000");
    // A COMMIT drops from the page cache any page past the file's end, and SQLite (3.40) does so
    // by walking the cache's whole table whenever a page split during the transaction parked a
    // page at the lock page's number, which most commits of index rows do. That walk grows with
    // the cache, so the writer keeps a small one: the pages it reads again come from the
    // memory-mapped file or the log's frames, both in the system's cache.
    exec("PRAGMA cache_size=-8192");
    return true;
}

void SqliteDocumentEngine::flushLog()
{
    const QByteArray log = QFile::encodeName(file_ + QStringLiteral("-wal"));
    const auto failed = [&](const char *what) {
        throw BackEndException(documents::kPlugin, codes::kUnavailable,
                                QStringLiteral("The document store %1 cannot be used (%2 its log: %3).")
                                    .arg(file_, QString::fromLatin1(what), QString::fromLocal8Bit(std::strerror(errno))));
    };
    // SQLite removes the log only when its last connection closes (this handle's writer holds
    // one), after copying it into the file; the descriptor follows a log made anew all the same.
    const std::optional<FileId> named = fileIdOf(log.constData());
    if (!named)
        failed("finding");
    if (logDescriptor_ < 0 || logId_ != named) {
        if (logDescriptor_ >= 0)
            ::close(logDescriptor_);
        logId_.reset();
        logDescriptor_ = ::open(log.constData(), O_RDONLY | O_CLOEXEC);
        if (logDescriptor_ < 0)
            failed("opening");
        // Of what was opened, not of the path looked at before: a log replaced in between is
        // found at the next flush and opened again.
        logId_ = fileIdOf(logDescriptor_);
        // A log made anew is a new name in the folder: SQLite syncs the folder at the log's first
        // sync of its own, which in this mode waits for a checkpoint, so the flush that answers
        // the first commits in it must make the name durable too.
        const QByteArray folder = QFile::encodeName(QFileInfo(file_).absolutePath());
        const int folderDescriptor = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folderDescriptor < 0)
            failed("opening the folder of");
        if (::fsync(folderDescriptor) != 0) {
            const int error = errno;
            ::close(folderDescriptor);
            errno = error;
            failed("syncing the folder of");
        }
        ::close(folderDescriptor);
    }
    // The whole file: every frame written before this call, whichever group wrote it.
    if (::fdatasync(logDescriptor_) != 0)
        failed("flushing");
}

namespace {

DocumentEngine::OutboxEntry readOutboxEntry(const QString &trigger, const QString &path, const std::pair<const char *, int> &before,
                                            bool hasBefore, const std::pair<const char *, int> &after)
{
    DocumentEngine::OutboxEntry entry;
    entry.trigger = trigger;
    entry.path = ResourcePath::document(path);
    if (hasBefore)
        entry.before = ValueCodec::decodeFields(before.first, before.second);
    entry.deleted = after.second == 0;
    if (!entry.deleted)
        entry.after = ValueCodec::decodeFields(after.first, after.second);
    return entry;
}

} // namespace

std::vector<DocumentEngine::OutboxEntry> SqliteDocumentEngine::pendingWork()
{
    std::vector<OutboxEntry> entries;
    read([&](Reader &) {
        Statement st(*this, "SELECT id, trigger, path, before, after, created_by, written_by, attempts FROM trigger_outbox ORDER BY id");
        while (st.step()) {
            OutboxEntry entry = readOutboxEntry(st.text(1), st.text(2), st.rawBlob(3), !st.isNull(3), st.rawBlob(4));
            entry.id = st.integer(0);
            entry.createdBy = st.text(5);
            entry.writtenBy = st.text(6);
            entry.attempts = int(st.integer(7));
            entries.push_back(std::move(entry));
        }
    });
    return entries;
}

void SqliteDocumentEngine::finishWork(const std::vector<qint64> &ids)
{
    const auto deleteEach = [&] {
        for (const qint64 id : ids) {
            Statement st(*this, "DELETE FROM trigger_outbox WHERE id = ?1");
            st.bind(1, id).run();
        }
    };
    if (ids.size() < 2 || inTransaction_) {
        deleteEach();
        return;
    }
    // One transaction for the lot, so a burst's runs cost one commit to the log, not one each.
    exec("BEGIN IMMEDIATE");
    try {
        deleteEach();
        exec("COMMIT");
    } catch (...) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

void SqliteDocumentEngine::postponeWork(qint64 id)
{
    Statement st(*this, "UPDATE trigger_outbox SET attempts = attempts + 1 WHERE id = ?1");
    st.bind(1, id).run();
}

DocumentEngine::CommitResult SqliteDocumentEngine::commit(const std::vector<Mutation> &mutations, const QString &caller, const CommitGuard &guard,
                                                          const QString &commitId)
{
    lastFailure_ = SQLITE_OK;
    const CommitReport report([this](bool failed) { reportCommit(failed); });
    if (inTransaction_) {
        throw BackEndException(documents::kPlugin, codes::kFailedPrecondition,
                                QStringLiteral("A commit cannot start while the store is being read."));
    }
    exec("BEGIN IMMEDIATE");
    inTransaction_ = true;
    CommitResult result;
    try {
        result = applyCommit(CommitRequest{mutations, caller, guard, commitId});
        exec("COMMIT");
        inTransaction_ = false;
    } catch (...) {
        rollBackWrite();
        throw;
    }
    return result;
}

std::vector<DocumentEngine::CommitOutcome> SqliteDocumentEngine::commitGroup(const std::vector<CommitRequest> &requests)
{
    std::vector<CommitOutcome> outcomes(requests.size());
    if (requests.empty())
        return outcomes;
    lastFailure_ = SQLITE_OK;
    // The SQLite failure a commit of the group met, for the store's failure log.
    int storeFailure = SQLITE_OK;
    const CommitReport report([this, &storeFailure](bool failed) {
        if (lastFailure_ == SQLITE_OK)
            lastFailure_ = storeFailure;
        reportCommit(failed || lastFailure_ != SQLITE_OK);
    });
    const auto failAll = [&](const std::exception_ptr &failure) {
        for (CommitOutcome &outcome : outcomes) {
            if (!outcome.failure)
                outcome.failure = failure;
        }
    };
    if (inTransaction_) {
        failAll(std::make_exception_ptr(BackEndException(documents::kPlugin, codes::kFailedPrecondition,
                                                         QStringLiteral("A commit cannot start while the store is being read."))));
        return outcomes;
    }
    try {
        exec("BEGIN IMMEDIATE");
    } catch (...) {
        failAll(std::current_exception());
        return outcomes;
    }
    inTransaction_ = true;
    // Alone in its group, a commit needs no savepoint: undoing it is undoing the transaction.
    const bool alone = requests.size() == 1;
    try {
        for (size_t i = 0; i < requests.size(); ++i) {
            if (!alone)
                Statement(*this, "SAVEPOINT korvaline_commit").run();
            try {
                outcomes[i].result = applyCommit(requests[i]);
                if (!alone)
                    Statement(*this, "RELEASE korvaline_commit").run();
            } catch (...) {
                // This commit alone is undone; the ones before it stand and the next one starts
                // from them.
                outcomes[i].failure = std::current_exception();
                outcomes[i].result = {};
                if (lastFailure_ != SQLITE_OK)
                    storeFailure = std::exchange(lastFailure_, SQLITE_OK);
                if (alone) {
                    rollBackWrite();
                    return outcomes;
                }
                Statement(*this, "ROLLBACK TO korvaline_commit").run();
                Statement(*this, "RELEASE korvaline_commit").run();
                forgetRolledBackCollections();
            }
        }
        exec("COMMIT");
        inTransaction_ = false;
    } catch (...) {
        // The flush (or undoing one commit) failed: nothing of the group is on disk, and no
        // commit of it may be answered as saved.
        rollBackWrite();
        const std::exception_ptr failure = std::current_exception();
        for (CommitOutcome &outcome : outcomes) {
            outcome.result = {};
            outcome.failure = failure;
        }
    }
    return outcomes;
}

void SqliteDocumentEngine::rollBackWrite()
{
    inTransaction_ = false;
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    forgetRolledBackCollections();
}

void SqliteDocumentEngine::forgetRolledBackCollections()
{
    collectionIds_.clear();
    collectionPlans_.clear();
    collectionSizes_.clear();
}

DocumentEngine::CommitResult SqliteDocumentEngine::applyCommit(const CommitRequest &request)
{
    CommitResult result;
    // Asked inside the write lock: a repeat racing its first arrival sees one or the other.
    if (!request.commitId.isEmpty() && CommitMutations::alreadyApplied(commitOutcome(request.caller, request.commitId), request.commitId)) {
        result.applied = false;
        return result;
    }
    const qint64 micros = CommitMutations::commitMicros(lastCommitMicros_);
    const CommitMutations applied(request.mutations, request.caller, Timestamp::fromMicrosecondsSinceEpoch(micros), {},
                                  [this](const ResourcePath &path) { return loadDocument(path); });
    if (request.guard) {
        SqlCommitView view(*this, applied.writes(), applied.finalState(), result.outbox);
        request.guard(view);
    }
    applied.forEachWrite([this](const ResourcePath &path, const std::optional<StoredDocument> &before, const std::optional<StoredDocument> &after) {
        writeDocument(path, before, after);
    });
    writeOutbox(result.outbox);
    if (!request.commitId.isEmpty())
        recordCommit(request.caller, request.commitId, true);
    // Taken now, not at the COMMIT: the next commit of a group stamps a later time.
    lastCommitMicros_ = micros;
    return result;
}

void SqliteDocumentEngine::writeOutbox(std::vector<OutboxEntry> &outbox)
{
    if (outbox.empty())
        return;
    Statement put(*this, "INSERT INTO trigger_outbox(trigger, path, before, after, created_by, written_by) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    for (OutboxEntry &entry : outbox) {
        put.bind(1, entry.trigger).bind(2, entry.path.toString());
        if (entry.before)
            put.bind(3, ValueCodec::encodeFields(*entry.before));
        if (entry.deleted)
            put.bindEmptyBlob(4);
        else
            put.bind(4, ValueCodec::encodeFields(entry.after));
        put.bind(5, entry.createdBy).bind(6, entry.writtenBy).run();
        sqlite3_clear_bindings(put.handle());
        entry.id = sqlite3_last_insert_rowid(db_);
    }
}

void SqliteDocumentEngine::reportCommit(bool failed)
{
    if (!failed)
        StoreFailureLog::wrote(db_);
    else if (lastFailure_ != SQLITE_OK)
        StoreFailureLog::writeFailed(db_, lastFailure_, lastSystemError_);
}

qint64 SqliteDocumentEngine::latestSequence()
{
    Statement st(*this, "SELECT coalesce((SELECT max(seq) FROM changes), 0)");
    return st.step() ? st.integer(0) : 0;
}

DocumentEngine::ChangeSet SqliteDocumentEngine::changesSince(qint64 sequence)
{
    ChangeSet result;
    result.latest = sequence;
    read([&](Reader &) {
        {
            // Two sub-selects: SQLite answers a lone min() or max() from the key, both together by a scan.
            Statement st(*this, "SELECT coalesce((SELECT min(seq) FROM changes), 0), coalesce((SELECT max(seq) FROM changes), 0)");
            if (st.step()) {
                const qint64 oldest = st.integer(0);
                const qint64 newest = st.integer(1);
                if (newest > sequence && oldest > sequence + 1)
                    result.complete = false;
            }
        }
        Statement st(*this, "SELECT c.seq, k.path, c.doc_id FROM changes c JOIN collections k ON k.id = c.coll WHERE c.seq > ?1 ORDER BY c.seq");
        st.bind(1, sequence);
        while (st.step()) {
            result.latest = st.integer(0);
            result.paths.push_back(ResourcePath::collection(st.text(1)).child(st.text(2)));
        }
    });
    return result;
}

bool SqliteDocumentEngine::hasExternalChanges()
{
    const qint64 version = dataVersion();
    if (version == lastDataVersion_)
        return false;
    lastDataVersion_ = version;
    return true;
}

} // namespace cloud
