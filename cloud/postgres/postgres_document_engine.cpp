#include "cloud/postgres/postgres_document_engine.h"

#include "cloud/accounts/backend_clock.h"
#include "cloud/back_end_exception.h"
#include "cloud/documents/document_constants.h"
#include "cloud/documents/engine_views.h"
#include "cloud/documents/hinted_pair_page.h"
#include "cloud/documents/index_key_encoder.h"
#include "cloud/documents/commit_mutations.h"
#include "cloud/documents/index_rows.h"
#include "cloud/documents/stored_capture.h"
#include "cloud/documents/value_codec.h"
#include "cloud/postgres/postgres_storage.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QCoreApplication>
#include <QSysInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>
#include <QtEndian>

#include <libpq-fe.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <unordered_set>

namespace cloud {

namespace {

// The change log keeps at least this many entries for listeners of slower servers.
constexpr qint64 kChangeLogKeep = 50000;
// Below this many index rows an equality filter drives a page; above it, walking the sort key's
// rows finds the first page sooner.
constexpr qint64 kSelectiveFilterRows = 2048;

const QStringList &migrations()
{
    static const QStringList steps{
        QStringLiteral(
            // Collections get a number, so index rows carry eight bytes instead of the path.
            "CREATE TABLE document_collections(id bigserial PRIMARY KEY, path text COLLATE \"C\" NOT NULL UNIQUE);"
            "CREATE SEQUENCE document_versions;"
            "CREATE TABLE documents(id bigserial PRIMARY KEY, coll bigint NOT NULL REFERENCES document_collections(id),"
            " doc_id text COLLATE \"C\" NOT NULL, fields bytea NOT NULL, data jsonb NOT NULL,"
            " create_time bigint NOT NULL, update_time bigint NOT NULL, version bigint NOT NULL,"
            " created_by text NOT NULL DEFAULT '', UNIQUE(coll, doc_id));"
            "CREATE TABLE document_index(coll bigint NOT NULL, field text COLLATE \"C\" NOT NULL, kind smallint NOT NULL,"
            " key bytea NOT NULL, doc bigint NOT NULL, PRIMARY KEY(coll, field, kind, key, doc));"
            "CREATE TABLE document_meta(key text PRIMARY KEY, value text NOT NULL);"
            "CREATE TABLE commit_log(account text NOT NULL, commit_id text NOT NULL, committed boolean NOT NULL,"
            " at_ms bigint NOT NULL, PRIMARY KEY(account, commit_id));"
            "CREATE INDEX commit_log_age ON commit_log(at_ms);"
            "CREATE TABLE trigger_outbox(id bigserial PRIMARY KEY, trigger text NOT NULL, path text NOT NULL, before bytea,"
            " after bytea NOT NULL, created_by text NOT NULL, written_by text NOT NULL, attempts integer NOT NULL DEFAULT 0,"
            " claimed_by text, lease_until bigint NOT NULL DEFAULT 0);"
            "CREATE TABLE change_log(seq bigint PRIMARY KEY, path text NOT NULL);"
            "CREATE TABLE change_counter(id integer PRIMARY KEY CHECK (id = 1), seq bigint NOT NULL);"
            "INSERT INTO change_counter(id, seq) VALUES (1, 0);"),
        QStringLiteral(
            // The change log names each document by its collection's number and id too, so whoever
            // follows the feed reads the changed documents in the same statement. Entries written
            // before this have neither and are read by path.
            "ALTER TABLE change_log ADD COLUMN coll bigint, ADD COLUMN doc_id text COLLATE \"C\";"),
    };
    return steps;
}

[[noreturn]] void fail(const char *code, const QString &message)
{
    throw BackEndException(QString::fromLatin1(documents::kPlugin), QString::fromLatin1(code), message);
}

QJsonValue toJson(const Value &value)
{
    switch (value.type()) {
    case Value::Type::Null:
    case Value::Type::Sentinel:
        return QJsonValue::Null;
    case Value::Type::Boolean:
        return value.toBool();
    case Value::Type::Integer:
        return value.toInteger();
    case Value::Type::Double: {
        const double d = value.toDouble();
        // JSON has no NaN or infinities; their names keep them readable.
        if (!std::isfinite(d))
            return std::isnan(d) ? QStringLiteral("NaN") : d > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
        return d;
    }
    case Value::Type::Timestamp:
        return value.toVariant().toDateTime().toString(Qt::ISODateWithMs);
    case Value::Type::String:
        // jsonb refuses the NUL character, which a string may hold.
        return QString(value.toString()).replace(QChar(0), QChar(0xFFFD));
    case Value::Type::Bytes:
        return QString::fromLatin1(value.toBytes().toBase64());
    case Value::Type::Array: {
        QJsonArray array;
        for (const Value &item : value.toArray())
            array.append(toJson(item));
        return array;
    }
    case Value::Type::Map: {
        QJsonObject object;
        for (const auto &[key, item] : value.toMap())
            object.insert(QString(key).replace(QChar(0), QChar(0xFFFD)), toJson(item));
        return object;
    }
    }
    return QJsonValue::Null;
}

// The JSONB rendering of a document's fields: what an administrator's SQL sees. The engine reads
// only the binary form.
QString fieldsJson(const MapValue &fields)
{
    const QJsonObject object = toJson(Value(fields)).toObject();
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// A PostgreSQL array literal of texts, every element quoted.
QString textArray(const std::vector<QString> &items)
{
    QString out = QStringLiteral("{");
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            out += QLatin1Char(',');
        QString item = items[i];
        item.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
        out += QLatin1Char('"') + item + QLatin1Char('"');
    }
    return out + QLatin1Char('}');
}

// A bytea[] parameter in PostgreSQL's binary form: the bytes travel as they are, neither
// hex-encoded here nor decoded there. An element left empty is NULL.
PostgresParam byteaArray(const std::vector<std::optional<QByteArray>> &items)
{
    constexpr qint32 kByteaType = 17;
    qsizetype size = 20;
    bool nulls = false;
    for (const std::optional<QByteArray> &item : items) {
        size += 4 + (item ? item->size() : 0);
        nulls = nulls || !item;
    }
    QByteArray out;
    out.reserve(size);
    const auto put = [&out](qint32 value) {
        const qint32 big = qToBigEndian(value);
        out.append(reinterpret_cast<const char *>(&big), sizeof big);
    };
    // Dimensions, whether any element is NULL, the elements' type, then the one dimension's
    // length and lower bound.
    put(1);
    put(nulls ? 1 : 0);
    put(kByteaType);
    put(qint32(items.size()));
    put(1);
    for (const std::optional<QByteArray> &item : items) {
        put(item ? qint32(item->size()) : -1);
        if (item)
            out.append(*item);
    }
    return PostgresParam::binary(out);
}

// A lock number for a key that every server computes alike (qHash is seeded per process).
qint64 lockNumber(const QString &key)
{
    const QByteArray digest = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256);
    return qFromBigEndian<qint64>(digest.constData());
}

// The index rows as the walk's statements name them.
const IndexTable kDocumentIndex{QStringLiteral("document_index"), QStringLiteral("key")};

std::vector<PostgresParam> postgresParams(const SqlParams &params)
{
    std::vector<PostgresParam> values;
    values.reserve(params.values().size());
    for (const SqlParams::Value &value : params.values()) {
        if (const QByteArray *bytes = std::get_if<QByteArray>(&value))
            values.push_back(PostgresParam::binary(*bytes));
        else if (const qint64 *number = std::get_if<qint64>(&value))
            values.emplace_back(*number);
        else
            values.emplace_back(std::get<QString>(value));
    }
    return values;
}

// A statement over arrays names each document by collection and id and finds it by its key, one
// look-up a document: the LIMIT keeps the planner from joining the arrays to the whole table,
// which it did (a group's read touched 90,000 pages of the documents), and the id compared in the
// column's own collation is a key of the index.
constexpr const char *kDocumentByKey = "CROSS JOIN LATERAL (SELECT x.id FROM documents x WHERE x.coll = t.c AND x.doc_id = t.n COLLATE \"C\" LIMIT 1) d";

// The columns every document read selects, in this order.
constexpr const char *kDocumentColumns = "d.id, d.doc_id, d.fields, d.create_time, d.update_time, d.version, d.created_by";

// `capture`, when set, keeps the stored bytes aside (see StoredCapture).
StoredDocument documentAt(const PostgresResult &rows, int row, const ResourcePath &collection, int first = 0, StoredCapture *capture = nullptr,
                          bool onlyWanted = false)
{
    StoredDocument doc;
    doc.path = collection.child(rows.text(row, first + 1));
    const QByteArray fields = rows.bytes(row, first + 2);
    doc.fields = StoredCapture::read(capture, doc.path, fields.constData(), int(fields.size()), onlyWanted);
    doc.createTime = Timestamp::fromMicrosecondsSinceEpoch(rows.integer(row, first + 3));
    doc.updateTime = Timestamp::fromMicrosecondsSinceEpoch(rows.integer(row, first + 4));
    doc.version = rows.integer(row, first + 5);
    doc.createdBy = rows.text(row, first + 6);
    return doc;
}

} // namespace

class PostgresDocumentEngine::PgReader final : public EngineReader<PostgresDocumentEngine> {
public:
    explicit PgReader(PostgresDocumentEngine &engine)
        : EngineReader(engine)
        , engine_(engine)
    {
    }
    std::optional<StoredDocument> get(const ResourcePath &path) override { return engine_.loadDocumentKept(path); }
    std::optional<QByteArray> snapshotStamp() override { return engine_.readStamp(); }

private:
    PostgresDocumentEngine &engine_;
};

class PostgresDocumentEngine::PgCommitView final : public EngineCommitView<PostgresDocumentEngine> {
public:
    using EngineCommitView::EngineCommitView;
};

QString PostgresDocumentEngine::processHolder()
{
    static const QString holder = QStringLiteral("%1/%2/%3")
                                      .arg(QSysInfo::machineHostName())
                                      .arg(QCoreApplication::applicationPid())
                                      .arg(QUuid::createUuid().toString(QUuid::Id128).left(12));
    return holder;
}

PostgresDocumentEngine::PostgresDocumentEngine(const QString &url, IndexPlan plan, QString holder)
    : connection_(url, QString::fromLatin1(documents::kPlugin))
    , url_(url)
    , plan_(std::move(plan))
    , holder_(holder.isEmpty() ? processHolder() : std::move(holder))
    , token_(QUuid::createUuid().toString(QUuid::Id128))
{
    openSchema();
    refreshCancel();
}

void PostgresDocumentEngine::refreshCancel()
{
    const int backend = PQbackendPID(connection_.handle());
    if (backend == cancelBackend_)
        return;
    std::lock_guard lock(cancelMutex_);
    if (cancel_)
        PQfreeCancel(cancel_);
    cancel_ = PQgetCancel(connection_.handle());
    cancelBackend_ = backend;
}

PostgresDocumentEngine::~PostgresDocumentEngine()
{
    if (cancel_)
        PQfreeCancel(cancel_);
}

QString PostgresDocumentEngine::engineName() const
{
    return QString::fromLatin1(kPostgresEngine);
}

void PostgresDocumentEngine::openSchema()
{
    PostgresSchema::migrate(connection_, QStringLiteral("documents"), migrations());
    const QString fingerprint = QString::fromLatin1(plan_.fingerprint());
    const PostgresResult recorded = connection_.exec(QStringLiteral("SELECT value FROM document_meta WHERE key = $1"),
                                                     {QString::fromLatin1(kIndexPlanKey)});
    if (recorded.rows() == 1 && recorded.text(0, 0) == fingerprint)
        return;
    connection_.transaction([&] {
        // Servers starting together rebuild once: the second finds the plan recorded.
        connection_.exec(QStringLiteral("SELECT pg_advisory_xact_lock($1)"), {lockNumber(QStringLiteral("documents index plan"))});
        const PostgresResult again = connection_.exec(QStringLiteral("SELECT value FROM document_meta WHERE key = $1"),
                                                      {QString::fromLatin1(kIndexPlanKey)});
        if (again.rows() == 1 && again.text(0, 0) == fingerprint)
            return;
        rebuildIndex();
        connection_.exec(QStringLiteral("INSERT INTO document_meta(key, value) VALUES ($1, $2) ON CONFLICT (key) DO UPDATE SET value = EXCLUDED.value"),
                         {QString::fromLatin1(kIndexPlanKey), fingerprint});
    });
}

void PostgresDocumentEngine::rebuildIndex()
{
    // Commits of other servers hold the document rows' index rows steady while this runs.
    connection_.exec(QStringLiteral("LOCK TABLE document_index IN EXCLUSIVE MODE"));
    connection_.exec(QStringLiteral("DELETE FROM document_index"));
    const PostgresResult collections = connection_.exec(QStringLiteral("SELECT id, path FROM document_collections ORDER BY id"), {}, true);
    for (int c = 0; c < collections.rows(); ++c) {
        const qint64 coll = collections.integer(c, 0);
        const IndexPlan::Collection *plan = planOf(ResourcePath::collection(collections.text(c, 1)));
        qint64 after = 0;
        for (;;) {
            const PostgresResult docs = connection_.exec(
                QStringLiteral("SELECT id, fields FROM documents WHERE coll = $1 AND id > $2 ORDER BY id LIMIT 1000"), {coll, after}, true);
            if (docs.rows() == 0)
                break;
            for (int i = 0; i < docs.rows(); ++i) {
                after = docs.integer(i, 0);
                const QByteArray fields = docs.bytes(i, 1);
                std::vector<QString> names;
                std::vector<QString> kinds;
                std::vector<QString> keys;
                for (const IndexRow &row : sortedIndexRows(ValueCodec::decodeFields(fields.constData(), fields.size()), plan)) {
                    names.push_back(row.field);
                    kinds.push_back(QString::number(row.kind));
                    keys.push_back(QStringLiteral("\\x") + QString::fromLatin1(row.key.toHex()));
                }
                if (names.empty())
                    continue;
                connection_.exec(QStringLiteral("INSERT INTO document_index(coll, field, kind, key, doc)"
                                                " SELECT $1, f, k, b, $2 FROM unnest($3::text[], $4::smallint[], $5::bytea[]) AS t(f, k, b)"),
                                 {coll, after, textArray(names), textArray(kinds), textArray(keys)});
            }
        }
    }
}

const IndexPlan::Collection *PostgresDocumentEngine::planOf(const ResourcePath &collection) const
{
    return plan_.find(collection.lastSegment());
}

qint64 PostgresDocumentEngine::collectionId(const QString &collectionPath, bool create)
{
    const auto it = collectionIds_.find(collectionPath);
    if (it != collectionIds_.end())
        return it->second;
    const PostgresResult found = connection_.exec(QStringLiteral("SELECT id FROM document_collections WHERE path = $1"), {collectionPath});
    if (found.rows() == 1) {
        const qint64 id = found.integer(0, 0);
        collectionIds_.emplace(collectionPath, id);
        return id;
    }
    if (!create)
        return 0;
    // Another server may be adding the same collection: the loser of the race reads the winner's row.
    connection_.exec(QStringLiteral("INSERT INTO document_collections(path) VALUES ($1) ON CONFLICT (path) DO NOTHING"), {collectionPath});
    const PostgresResult added = connection_.exec(QStringLiteral("SELECT id FROM document_collections WHERE path = $1"), {collectionPath});
    if (added.rows() != 1)
        fail(codes::kInternal, QStringLiteral("The collection %1 could not be recorded.").arg(collectionPath));
    const qint64 id = added.integer(0, 0);
    collectionIds_.emplace(collectionPath, id);
    return id;
}

void PostgresDocumentEngine::checkInterrupted() const
{
    if (interrupted_.load())
        fail(codes::kDeadlineExceeded, QStringLiteral("The server is stopping; the request was not finished."));
}

std::optional<StoredDocument> PostgresDocumentEngine::loadDocument(const ResourcePath &path)
{
    checkInterrupted();
    sendStagedBefore(path);
    const qint64 coll = collectionId(path.parent().toString(), false);
    if (coll == 0)
        return std::nullopt;
    const PostgresResult rows = connection_.exec(
        QStringLiteral("SELECT %1 FROM documents d WHERE d.coll = $1 AND d.doc_id = $2").arg(QLatin1String(kDocumentColumns)),
        {coll, path.lastSegment()}, true);
    if (rows.rows() == 0)
        return std::nullopt;
    return documentAt(rows, 0, path.parent(), 0, capture_);
}

std::map<ResourcePath, std::optional<StoredDocument>> PostgresDocumentEngine::loadDocuments(const std::vector<Mutation> &mutations)
{
    checkInterrupted();
    std::map<ResourcePath, std::optional<StoredDocument>> found;
    std::vector<QString> collections;
    std::vector<QString> ids;
    for (const Mutation &mutation : mutations) {
        if (!found.emplace(mutation.path, std::nullopt).second)
            continue;
        sendStagedBefore(mutation.path);
        collections.push_back(mutation.path.parent().toString());
        ids.push_back(mutation.path.lastSegment());
    }
    // Each document by its key, one look-up each (see kDocumentByKey).
    const PostgresResult rows = connection_.exec(
        QStringLiteral("SELECT c.path, %1 FROM unnest($1::text[], $2::text[]) AS t(p, i)"
                       " JOIN document_collections c ON c.path = t.p"
                       " CROSS JOIN LATERAL (SELECT %1 FROM documents d WHERE d.coll = c.id AND d.doc_id = t.i COLLATE \"C\" LIMIT 1) d")
            .arg(QLatin1String(kDocumentColumns)),
        {textArray(collections), textArray(ids)}, true);
    for (int i = 0; i < rows.rows(); ++i) {
        StoredDocument doc = documentAt(rows, i, ResourcePath::collection(rows.text(i, 0)), 1);
        const ResourcePath path = doc.path;
        found[path] = std::move(doc);
    }
    return found;
}

std::vector<ResourcePath> PostgresDocumentEngine::descendantPaths(const ResourcePath &document)
{
    checkInterrupted();
    sendStagedBeforeAny();
    // A range on the byte-ordered path instead of LIKE: ids may hold "%" and "_".
    const QString prefix = document.toString() + QLatin1Char('/');
    // "/" + 1 is "0": every path under the prefix sorts before the prefix with "0" in its place.
    const QString end = document.toString() + QLatin1Char('0');
    const PostgresResult rows = connection_.exec(QStringLiteral("SELECT c.path, d.doc_id FROM document_collections c JOIN documents d ON d.coll = c.id"
                                                                " WHERE c.path >= $1 AND c.path < $2 ORDER BY c.path, d.doc_id"),
                                                 {prefix, end}, true);
    std::vector<ResourcePath> paths;
    paths.reserve(size_t(rows.rows()));
    for (int i = 0; i < rows.rows(); ++i)
        paths.push_back(ResourcePath::collection(rows.text(i, 0)).child(rows.text(i, 1)));
    return paths;
}

bool PostgresDocumentEngine::drivesLimitedQuery(qint64 coll, const QueryDefinition::Filter &filter)
{
    SqlParams params(SqlParams::Style::Postgres);
    QString condition = QStringLiteral("e.coll = %1 AND ").arg(params.add(coll));
    indexCondition(filter, kDocumentIndex, QStringLiteral("e"), condition, params);
    const PostgresResult count = connection_.exec(
        QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM document_index e WHERE %1 LIMIT %2) s").arg(condition).arg(kSelectiveFilterRows),
        postgresParams(params));
    return count.integer(0, 0) < kSelectiveFilterRows;
}

std::vector<StoredDocument> PostgresDocumentEngine::runQuery(const QueryMatcher &matcher, const ListRestriction &restriction)
{
    checkInterrupted();
    sendStagedBeforeAny();
    const QueryDefinition &definition = matcher.definition();
    const ResourcePath &parent = definition.collection;
    const qint64 coll = collectionId(parent.toString(), false);
    if (coll == 0)
        return {};
    const IndexPlan::Collection *plan = planOf(parent);
    const ScanQuestions ask{[this, plan, &parent](const FieldPath &field) { return indexed_.has(plan, parent, field); },
                            [this, coll](const QueryDefinition::Filter &filter, qint64) { return drivesLimitedQuery(coll, filter); }};
    // This engine keeps no substring index: the documents decide on text.
    PgReader again(*this);
    return answerQuery(matcher, restriction, plan, false, ask, again, [&](const ScanPlan &scan) {
        SqlParams params(SqlParams::Style::Postgres);
        const QString collParam = params.add(coll);
        const QString sql = scanStatement(scan, definition, collParam, params);
        const QString narrowing = narrowScan(scan, definition, restriction, ask.hasRows, collParam, params);
        return readScan(sql + narrowing, scan, matcher, restriction, params, !narrowing.isEmpty());
    });
}

QString PostgresDocumentEngine::scanStatement(const ScanPlan &scan, const QueryDefinition &definition, const QString &collParam, SqlParams &params)
{
    const QLatin1String columns(kDocumentColumns);
    if (!scan.limited || scan.driver >= 0) {
        if (scan.driver < 0)
            return QStringLiteral("SELECT %1 FROM documents d WHERE d.coll = %2").arg(columns, collParam);
        QString condition;
        indexCondition(definition.filters[size_t(scan.driver)], kDocumentIndex, QStringLiteral("e"), condition, params);
        // One document can have several rows under an `in` or an array; each is read once.
        return QStringLiteral("SELECT %1 FROM documents d WHERE d.id IN (SELECT e.doc FROM document_index e WHERE e.coll = %2 AND %3)")
            .arg(columns, collParam, condition);
    }
    // A page: walk the sort key's rows in order.
    if (scan.byId) {
        QString sql = QStringLiteral("SELECT %1, convert_to(d.doc_id, 'UTF8') FROM documents d WHERE d.coll = %2").arg(columns, collParam);
        // The matcher made an id cursor the bare id; the "C" collation orders ids as the matcher
        // does, so the walk starts at the cursor instead of at the collection's first id.
        const auto cursorBound = [&](const std::optional<QueryDefinition::Bound> &bound, bool isStart) {
            if (!bound || bound->position.empty() || !bound->position.front().isString())
                return;
            const bool lower = isStart != scan.first->descending;
            sql += (lower ? QStringLiteral(" AND d.doc_id >= %1 COLLATE \"C\"") : QStringLiteral(" AND d.doc_id <= %1 COLLATE \"C\""))
                       .arg(params.add(bound->position.front().toString()));
        };
        cursorBound(definition.startAt, true);
        cursorBound(definition.endAt, false);
        return sql;
    }
    QString sql;
    QByteArray sortPrefix;
    if (scan.pair) {
        sortPrefix = IndexKeyEncoder::pairPrefix(indexKeyOf(definition.filters[size_t(scan.pairFilter)].value));
        sql = QStringLiteral("SELECT %1, o.key FROM document_index o JOIN documents d ON d.id = o.doc"
                             " WHERE o.coll = %2 AND o.field = %3 AND o.kind = %4 AND o.key >= %5 AND o.key < %6")
                  .arg(columns, collParam, params.add(pairIndexField(*scan.pair)))
                  .arg(scan.pair->match == IndexPlan::Pair::Match::ArrayContains ? IndexRow::kElementPair : IndexRow::kPair)
                  .arg(params.add(sortPrefix), params.add(IndexKeyEncoder::prefixEnd(sortPrefix)));
    } else {
        sql = QStringLiteral("SELECT %1, o.key FROM document_index o JOIN documents d ON d.id = o.doc WHERE o.coll = %2 AND o.field = %3 AND o.kind = %4")
                  .arg(columns, collParam, params.add(scan.first->field.toString()))
                  .arg(IndexRow::kValue);
    }
    sortKeyBounds(scan, definition, QStringLiteral("o.key"), sortPrefix, sql, params);
    return sql;
}

QString PostgresDocumentEngine::narrowScan(const ScanPlan &scan, const QueryDefinition &definition, const ListRestriction &restriction,
                                           const std::function<bool(const FieldPath &)> &hasRows, const QString &collParam, SqlParams &params)
{
    QString sql;
    int alias = 0;
    // A range would scan every row of its field for each candidate: the documents decide on it.
    for (const int i : narrowingFilters(scan, definition, -1, hasRows)) {
        const QueryDefinition::Filter &f = definition.filters[size_t(i)];
        if (isSelective(f.op))
            sql += QStringLiteral(" AND ") + rowExists(f, kDocumentIndex, QStringLiteral("x%1").arg(alias++), collParam, QStringLiteral("d.id"), params);
    }
    // The restriction's hint skips documents its predicate would refuse before they are read.
    return sql + hintCondition(restriction, hasRows, kDocumentIndex, collParam, QStringLiteral("d.id"), params);
}

std::vector<StoredDocument> PostgresDocumentEngine::readScan(const QString &sql, const ScanPlan &scan, const QueryMatcher &matcher,
                                                             const ListRestriction &restriction, const SqlParams &params, bool narrowed)
{
    // A walked page stops once it is full and the key moves on; any other walk reads every
    // candidate, and the matcher sorts them.
    const bool walked = scan.limited && scan.driver < 0;
    const QString statement = walked ? sql + QStringLiteral(" ORDER BY %1 %2 LIMIT ").arg(scan.byId ? QStringLiteral("d.doc_id") : QStringLiteral("o.key"),
                                                                                          scan.scanDescending ? QStringLiteral("DESC") : QStringLiteral("ASC"))
                                     : sql;
    const std::vector<PostgresParam> values = postgresParams(params);
    // Documents a predicate of the access rules judges are read whole.
    const bool onlyWanted = capture_ && capture_->decidesAlone(matcher, restriction);
    const ResourcePath &parent = matcher.definition().collection;
    PageCollector page(matcher, restriction, walked, scan.pageLimit);
    // A walk of one range of rows, each document fetched by its id, has one sensible plan: made
    // for each page anew it cost PostgreSQL about as much as walking the page, so PostgreSQL
    // keeps it once it finds the kept one costs no more. A walk other rows narrow is planned for
    // its values: a plan made for any value may start from the narrowing rows and, for each of
    // them, search all of the sort key's rows.
    const bool keepPlan = walked && !narrowed;
    const bool switchPlans = walked && keepPlan != plansKept_ && connection_.inTransaction();
    const auto planning = [this](bool kept) {
        connection_.deferLocalSetting(QStringLiteral("plan_cache_mode"), kept ? QStringLiteral("auto") : QStringLiteral("force_custom_plan"));
    };
    if (switchPlans)
        planning(keepPlan);
    std::vector<StoredDocument> found = readWindows(page, walked ? firstWindow(scan, matcher.definition(), restriction) : 0, [&](qint64 window) {
        checkInterrupted();
        const PostgresResult rows = connection_.exec(walked ? statement + QString::number(window) : statement, values, true);
        for (int i = 0; i < rows.rows(); ++i) {
            const QByteArray key = walked ? rows.bytes(i, 7) : QByteArray();
            if (!page.offer(rows.integer(i, 0), key, [&] { return std::optional<StoredDocument>(documentAt(rows, i, parent, 0, capture_, onlyWanted)); }))
                break;
        }
        return qint64(rows.rows());
    });
    // The transaction's own planning again for whatever it reads next (a failure ends the
    // transaction, and the setting with it).
    if (switchPlans)
        planning(plansKept_);
    return found;
}

void PostgresDocumentEngine::read(const std::function<void(Reader &)> &work)
{
    PgReader reader(*this);
    if (inTransaction_) {
        work(reader);
        return;
    }
    checkInterrupted();
    inTransaction_ = true;
    ownRead_ = true;
    plansKept_ = false;
    stampTaken_ = false;
    try {
        connection_.transaction(
            [&] {
                // The transaction's first statement has made the connection anew if it had broken.
                refreshCancel();
                if (readBudgetMs_ > 0)
                    connection_.defer(QStringLiteral("SELECT set_config('statement_timeout', $1, true)"), {QString::number(readBudgetMs_)});
                work(reader);
            },
            "REPEATABLE READ READ ONLY");
    } catch (const BackEndException &e) {
        inTransaction_ = false;
        ownRead_ = false;
        if (e.code() == QLatin1String(codes::kDeadlineExceeded))
            fail(codes::kDeadlineExceeded, QStringLiteral("The request took longer than the server allows; narrow the query."));
        throw;
    } catch (...) {
        inTransaction_ = false;
        ownRead_ = false;
        throw;
    }
    inTransaction_ = false;
    ownRead_ = false;
}

std::optional<QByteArray> PostgresDocumentEngine::readStamp()
{
    // A commit's transaction, or a read nested in one, sees its own pending writes, which no
    // snapshot tells.
    if (!ownRead_)
        return std::nullopt;
    if (!stampTaken_) {
        // The snapshot itself: the transactions finished before it and those still running then.
        // Two equal snapshots see exactly the same commits, of this server, of other servers and
        // of the tools on the same database; any commit in between moves its upper bound or
        // takes a transaction out of the running ones. Asked with the BEGIN (and the budget) in
        // one round trip; at REPEATABLE READ the transaction keeps this snapshot to its end.
        const PostgresResult row = connection_.exec(QStringLiteral("SELECT pg_current_snapshot()::text"));
        QByteArray stamp = row.text(0, 0).toLatin1();
        if (stamp != keptStamp_) {
            kept_.clear();
            keptStamp_ = std::move(stamp);
        }
        stampTaken_ = true;
    }
    return keptStamp_;
}

std::optional<StoredDocument> PostgresDocumentEngine::loadDocumentKept(const ResourcePath &path)
{
    // Only reads that asked for their stamp keep anything: the others pay no round trip for it.
    if (!ownRead_ || !stampTaken_)
        return loadDocument(path);
    return keptDocument(kept_, path, [&] { return loadDocument(path); });
}

void PostgresDocumentEngine::lockKeys(const std::vector<QString> &keys)
{
    std::vector<qint64> numbers;
    numbers.reserve(keys.size());
    for (const QString &key : keys)
        numbers.push_back(lockNumber(key));
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    QStringList items;
    for (qint64 n : numbers)
        items << QString::number(n);
    // unnest hands the numbers over in array order, so every server locks in the same order. Sent
    // with the transaction's first read, which then sees what the lock holders committed.
    connection_.defer(QStringLiteral("SELECT pg_advisory_xact_lock(k) FROM unnest($1::bigint[]) AS k"),
                      {QStringLiteral("{%1}").arg(items.join(QLatin1Char(',')))});
}

void PostgresDocumentEngine::planOnceByKey()
{
    // A commit's statements name their rows by key (and the log's old rows by a bound): a plan
    // made once serves every value, and planning each execution anew, as the session does for
    // the reads that need it, cost PostgreSQL more than running them. PostgreSQL's own choice
    // keeps a plan made for the values wherever the one made once would cost more.
    connection_.defer(QStringLiteral("SET LOCAL plan_cache_mode = auto"));
    plansKept_ = true;
}

std::optional<bool> PostgresDocumentEngine::commitOutcome(const QString &account, const QString &commitId)
{
    const PostgresResult row = connection_.exec(QStringLiteral("SELECT committed FROM commit_log WHERE account = $1 AND commit_id = $2"),
                                                {account, commitId});
    if (row.rows() == 0)
        return std::nullopt;
    return row.boolean(0, 0);
}

void PostgresDocumentEngine::recordCommit(const QString &account, const QString &commitId, bool committed)
{
    const qint64 nowMs = BackendClock::nowMs();
    connection_.defer(QStringLiteral("INSERT INTO commit_log(account, commit_id, committed, at_ms) VALUES ($1, $2, $3, $4)"
                                     " ON CONFLICT (account, commit_id) DO UPDATE SET committed = EXCLUDED.committed, at_ms = EXCLUDED.at_ms"),
                      {account, commitId, committed, nowMs});
    pruneCommitLog(1, nowMs);
}

void PostgresDocumentEngine::pruneCommitLog(qint64 records, qint64 nowMs)
{
    // Now and then, not at every commit: the age index makes it one short range delete.
    const qint64 first = recordsWritten_;
    recordsWritten_ += records;
    if (first % 256 == 0 || first / 256 != (recordsWritten_ - 1) / 256)
        connection_.defer(QStringLiteral("DELETE FROM commit_log WHERE at_ms < $1"), {nowMs - CommitMutations::kRecordKeepMs});
}

namespace {

QString commitLockKey(const QString &account, const QString &commitId)
{
    return QStringLiteral("commit\x1f%1\x1f%2").arg(account, commitId);
}

std::vector<QString> lockKeysOf(const std::vector<Mutation> &mutations, const QString &caller, const QString &commitId)
{
    std::vector<QString> keys;
    keys.reserve(mutations.size() + 1);
    for (const Mutation &mutation : mutations)
        keys.push_back(mutation.path.toString());
    if (!commitId.isEmpty())
        keys.push_back(commitLockKey(caller, commitId));
    return keys;
}

} // namespace

bool PostgresDocumentEngine::settleCommit(const QString &account, const QString &commitId)
{
    if (inTransaction_)
        fail(codes::kFailedPrecondition, QStringLiteral("A commit cannot be settled while the store is being read."));
    bool committed = false;
    connection_.transaction([&] {
        planOnceByKey();
        // The same lock the commit of that id takes: a commit in flight finishes first.
        lockKeys({commitLockKey(account, commitId)});
        const std::optional<bool> known = commitOutcome(account, commitId);
        if (known)
            committed = *known;
        else
            recordCommit(account, commitId, false);
    });
    return committed;
}

void PostgresDocumentEngine::writeDocument(const ResourcePath &path, const std::optional<StoredDocument> &before,
                                           const std::optional<StoredDocument> &after)
{
    // A document goes out once per batch: its second write reads the first one's row.
    if (staged_.documents.count(path) > 0)
        sendStagedDocuments();
    const QString coll = QString::number(collectionId(path.parent().toString(), true));
    const IndexPlan::Collection *plan = planOf(path.parent());
    const QString docId = path.lastSegment();
    staged_.documents.insert(path);
    // Only the difference touches the index: changing one field rewrites one row.
    const auto [gone, added] = indexRowChange(before ? sortedIndexRows(before->fields, plan) : std::vector<IndexRow>(),
                                              after ? sortedIndexRows(after->fields, plan) : std::vector<IndexRow>());
    const auto stageRows = [&](const std::vector<IndexRow> &rows, Staged::IndexRows &into) {
        for (const IndexRow &row : rows) {
            into.coll.push_back(coll);
            into.doc.push_back(docId);
            into.field.push_back(row.field);
            into.kind.push_back(QString::number(row.kind));
            into.key.emplace_back(row.key);
        }
    };
    if (before)
        stageRows(gone, staged_.gone);
    if (!after) {
        if (before)
            staged_.deleted.emplace_back(coll, docId);
        return;
    }
    stageRows(added, before ? staged_.addedToUpdated : staged_.addedToCreated);
    Staged::Document doc{coll,
                         docId,
                         ValueCodec::encodeFields(after->fields),
                         fieldsJson(after->fields),
                         after->createTime.microsecondsSinceEpoch(),
                         after->updateTime.microsecondsSinceEpoch(),
                         after->createdBy};
    (before ? staged_.updated : staged_.created).push_back(std::move(doc));
}

void PostgresDocumentEngine::sendStagedDocuments()
{
    if (staged_.documents.empty())
        return;
    Staged &s = staged_;
    const auto rowParams = [](const Staged::IndexRows &rows) {
        return std::vector<PostgresParam>{textArray(rows.coll), textArray(rows.doc), textArray(rows.field), textArray(rows.kind), byteaArray(rows.key)};
    };
    // The rows that go first name their documents' rows as they stood, the new rows last the
    // documents as they now stand. Each document appears once, so no statement meets a row twice.
    if (!s.gone.coll.empty()) {
        // Each row is looked up by its whole key, inside a subquery the planner cannot turn into
        // a join: as a join, statistics taken while the collection was nearly empty let it walk
        // every index row of the collection for each write (its estimate says one), which slowed
        // the writer's every group more as the collection grew.
        connection_.defer(QStringLiteral("DELETE FROM document_index WHERE ctid = ANY(ARRAY("
                                         "SELECT (SELECT i.ctid FROM document_index i WHERE i.coll = t.c AND i.field = t.f COLLATE \"C\""
                                         " AND i.kind = t.k AND i.key = t.b AND i.doc = d.id)"
                                         " FROM unnest($1::bigint[], $2::text[], $3::text[], $4::smallint[], $5::bytea[]) AS t(c, n, f, k, b) %1))")
                              .arg(QLatin1String(kDocumentByKey)),
                          rowParams(s.gone));
    }
    if (!s.deleted.empty()) {
        std::vector<QString> colls, docs;
        for (const auto &[coll, doc] : s.deleted) {
            colls.push_back(coll);
            docs.push_back(doc);
        }
        connection_.defer(QStringLiteral("DELETE FROM documents r USING (SELECT d.id FROM unnest($1::bigint[], $2::text[]) AS t(c, n) %1) g WHERE r.id = g.id")
                              .arg(QLatin1String(kDocumentByKey)),
                          {textArray(colls), textArray(docs)});
    }
    const auto documentParams = [](const std::vector<Staged::Document> &docs, bool created) {
        std::vector<QString> colls, ids, json, createTimes, updateTimes, createdBy;
        std::vector<std::optional<QByteArray>> fields;
        for (const Staged::Document &doc : docs) {
            colls.push_back(doc.coll);
            ids.push_back(doc.doc);
            fields.emplace_back(doc.fields);
            json.push_back(doc.json);
            createTimes.push_back(QString::number(doc.createTime));
            updateTimes.push_back(QString::number(doc.updateTime));
            createdBy.push_back(doc.createdBy);
        }
        std::vector<PostgresParam> params{textArray(colls), textArray(ids), byteaArray(fields), textArray(json), textArray(updateTimes)};
        if (created)
            params.insert(params.end(), {textArray(createTimes), textArray(createdBy)});
        return params;
    };
    // The documents and their new index rows in one statement each: the rows take the numbers
    // the written documents return, with no look-up of their own.
    const auto writeWithRows = [&](const QString &write, std::vector<PostgresParam> params, const Staged::IndexRows &rows) {
        const qsizetype first = qsizetype(params.size()) + 1;
        for (PostgresParam &param : rowParams(rows))
            params.push_back(std::move(param));
        connection_.defer(QStringLiteral("WITH w AS (%1) INSERT INTO document_index(coll, field, kind, key, doc) SELECT a.c, a.f, a.k, a.b, w.id"
                                         " FROM unnest($%2::bigint[], $%3::text[], $%4::text[], $%5::smallint[], $%6::bytea[]) AS a(c, n, f, k, b)"
                                         " JOIN w ON w.coll = a.c AND w.doc_id = a.n COLLATE \"C\" ON CONFLICT DO NOTHING")
                              .arg(write)
                              .arg(first)
                              .arg(first + 1)
                              .arg(first + 2)
                              .arg(first + 3)
                              .arg(first + 4),
                          std::move(params));
    };
    if (!s.updated.empty()) {
        writeWithRows(QStringLiteral("UPDATE documents r SET fields = g.f, data = g.j::jsonb, update_time = g.u, version = nextval('document_versions')"
                                     " FROM (SELECT t.f, t.j, t.u, d.id FROM unnest($1::bigint[], $2::text[], $3::bytea[], $4::text[], $5::bigint[])"
                                     " AS t(c, n, f, j, u) %1) g WHERE r.id = g.id RETURNING r.id, r.coll, r.doc_id")
                          .arg(QLatin1String(kDocumentByKey)),
                      documentParams(s.updated, false), s.addedToUpdated);
    }
    if (!s.created.empty()) {
        // A path already taken fails the insert as "already-exists".
        writeWithRows(QStringLiteral("INSERT INTO documents(coll, doc_id, fields, data, create_time, update_time, version, created_by)"
                                     " SELECT t.c, t.n, t.f, t.j::jsonb, t.ct, t.u, nextval('document_versions'), t.b"
                                     " FROM unnest($1::bigint[], $2::text[], $3::bytea[], $4::text[], $5::bigint[], $6::bigint[], $7::text[])"
                                     " AS t(c, n, f, j, u, ct, b) RETURNING id, coll, doc_id"),
                      documentParams(s.created, true), s.addedToCreated);
    }
    s.documents.clear();
    s.gone = {};
    s.addedToUpdated = {};
    s.addedToCreated = {};
    s.created.clear();
    s.updated.clear();
    s.deleted.clear();
}

void PostgresDocumentEngine::sendStaged()
{
    sendStagedDocuments();
    Staged &s = staged_;
    if (!s.outbox.empty()) {
        // Claimed by this server, which runs them as soon as the commit returns. Each entry's
        // number is drawn beside its place in the list, so the answer says whose number is whose.
        std::vector<QString> triggers, paths, createdBy, writtenBy;
        std::vector<std::optional<QByteArray>> before, after;
        for (const OutboxEntry *entry : s.outbox) {
            triggers.push_back(entry->trigger);
            paths.push_back(entry->path.toString());
            before.push_back(entry->before ? std::optional<QByteArray>(ValueCodec::encodeFields(*entry->before)) : std::nullopt);
            after.emplace_back(entry->deleted ? QByteArray() : ValueCodec::encodeFields(entry->after));
            createdBy.push_back(entry->createdBy);
            writtenBy.push_back(entry->writtenBy);
        }
        connection_.defer(
            QStringLiteral("WITH t AS MATERIALIZED (SELECT nextval('trigger_outbox_id_seq') AS id, t.*"
                           " FROM unnest($1::text[], $2::text[], $3::bytea[], $4::bytea[], $5::text[], $6::text[]) WITH ORDINALITY AS t(g, p, b, a, c, w, o)),"
                           " i AS (INSERT INTO trigger_outbox(id, trigger, path, before, after, created_by, written_by, claimed_by, lease_until)"
                           " SELECT id, g, p, b, a, c, w, $7, $8 FROM t)"
                           " SELECT o, id FROM t"),
            {textArray(triggers), textArray(paths), byteaArray(before), byteaArray(after), textArray(createdBy), textArray(writtenBy), holder_,
             BackendClock::nowMs() + kLeaseMs},
            [numbered = s.outbox](const PostgresResult &ids) {
                for (int i = 0; i < ids.rows(); ++i)
                    numbered.at(size_t(ids.integer(i, 0) - 1))->id = ids.integer(i, 1);
            });
        s.outbox.clear();
    }
    if (!s.records.empty()) {
        std::vector<QString> accounts, ids;
        for (const auto &[account, id] : s.records) {
            accounts.push_back(account);
            ids.push_back(id);
        }
        const qint64 nowMs = BackendClock::nowMs();
        connection_.defer(QStringLiteral("INSERT INTO commit_log(account, commit_id, committed, at_ms) SELECT t.a, t.c, true, $3"
                                         " FROM unnest($1::text[], $2::text[]) AS t(a, c)"
                                         " ON CONFLICT (account, commit_id) DO UPDATE SET committed = EXCLUDED.committed, at_ms = EXCLUDED.at_ms"),
                          {textArray(accounts), textArray(ids), nowMs});
        pruneCommitLog(qint64(s.records.size()), nowMs);
        s.records.clear();
    }
    if (!s.changedPaths.empty()) {
        // Last: the counter's row stays locked until COMMIT, so the next commit gets its numbers
        // only once this one is visible, and numbers follow commit order.
        const qint64 count = qint64(s.changedPaths.size());
        connection_.defer(QStringLiteral("WITH c AS (UPDATE change_counter SET seq = seq + $1 WHERE id = 1 RETURNING seq)"
                                         " INSERT INTO change_log(seq, path, coll, doc_id)"
                                         " SELECT c.seq - $1 + t.o, t.p, t.k, t.d FROM c, unnest($2::text[], $3::bigint[], $4::text[]) WITH ORDINALITY AS t(p, k, d, o)"),
                          {count, textArray(s.changedPaths), textArray(s.changedColls), textArray(s.changedIds)});
        // Now and then, not at every commit.
        changesLogged_ += count;
        if (changesLogged_ >= 1024) {
            changesLogged_ = 0;
            connection_.defer(QStringLiteral("DELETE FROM change_log WHERE seq <= (SELECT seq FROM change_counter WHERE id = 1) - $1"), {kChangeLogKeep});
        }
        connection_.defer(QStringLiteral("SELECT pg_notify($1, $2)"), {QString::fromLatin1(kChannel), token_});
        s.changedPaths.clear();
        s.changedColls.clear();
        s.changedIds.clear();
    }
}

void PostgresDocumentEngine::sendStagedBefore(const ResourcePath &path)
{
    if (staged_.documents.count(path) > 0)
        sendStagedDocuments();
}

void PostgresDocumentEngine::sendStagedBeforeAny()
{
    sendStagedDocuments();
}

DocumentEngine::CommitResult PostgresDocumentEngine::commit(const std::vector<Mutation> &mutations, const QString &caller, const CommitGuard &guard,
                                                            const QString &commitId)
{
    if (inTransaction_)
        fail(codes::kFailedPrecondition, QStringLiteral("A commit cannot start while the store is being read."));
    for (int attempt = 1;; ++attempt) {
        bool final = false;
        try {
            CommitResult result;
            commitOnce(mutations, caller, guard, commitId, final, result);
            return result;
        } catch (const BackEndException &e) {
            inTransaction_ = false;
            // Ids of collections added by the rolled-back transaction are gone again.
            collectionIds_.clear();
            staged_ = {};
            // A deadlock or a failed serialization check is the database's to resolve: the whole
            // commit runs again on what is there now. A document that changed under a Verify, a
            // refusal of the guard, or any other failure is the caller's answer.
            if (final || e.code() != QLatin1String(codes::kAborted) || attempt >= kCommitAttempts)
                throw;
        } catch (...) {
            inTransaction_ = false;
            collectionIds_.clear();
            staged_ = {};
            throw;
        }
    }
}

std::vector<DocumentEngine::CommitOutcome> PostgresDocumentEngine::commitGroup(const std::vector<CommitRequest> &requests)
{
    if (requests.size() < 2 || inTransaction_)
        return DocumentEngine::commitGroup(requests);
    if (std::optional<std::vector<CommitOutcome>> together = commitTogether(requests))
        return std::move(*together);
    return commitOneByOne(requests);
}

void PostgresDocumentEngine::commitOutcomes(const std::vector<CommitRequest> &requests, std::map<std::pair<QString, QString>, bool> &recorded)
{
    std::vector<QString> accounts;
    std::vector<QString> ids;
    for (const CommitRequest &request : requests) {
        if (!request.commitId.isEmpty()) {
            accounts.push_back(request.caller);
            ids.push_back(request.commitId);
        }
    }
    if (ids.empty())
        return;
    connection_.defer(QStringLiteral("SELECT l.account, l.commit_id, l.committed FROM unnest($1::text[], $2::text[]) AS t(a, c)"
                                     " JOIN commit_log l ON l.account = t.a AND l.commit_id = t.c"),
                      {textArray(accounts), textArray(ids)}, [&recorded](const PostgresResult &rows) {
                          for (int i = 0; i < rows.rows(); ++i)
                              recorded.emplace(std::make_pair(rows.text(i, 0), rows.text(i, 1)), rows.boolean(i, 2));
                      });
}

std::optional<std::vector<DocumentEngine::CommitOutcome>> PostgresDocumentEngine::commitTogether(const std::vector<CommitRequest> &requests)
{
    std::vector<CommitOutcome> outcomes(requests.size());
    const auto failAll = [&](const std::exception_ptr &failure) {
        for (CommitOutcome &outcome : outcomes) {
            outcome.result = {};
            outcome.failure = failure;
        }
    };
    try {
        connection_.transaction([&] {
            inTransaction_ = true;
            staged_ = {};
            planOnceByKey();
            // Every document and commit id of the group locked before anything is read, in the
            // one order every server takes them, then all of them read in two statements, the
            // locks and both reads in one round trip: a commit's own statements cost no round
            // trip of their own.
            std::vector<QString> keys;
            std::vector<Mutation> named;
            for (const CommitRequest &request : requests) {
                const std::vector<QString> own = lockKeysOf(request.mutations, request.caller, request.commitId);
                keys.insert(keys.end(), own.begin(), own.end());
                named.insert(named.end(), request.mutations.begin(), request.mutations.end());
            }
            lockKeys(keys);
            std::map<std::pair<QString, QString>, bool> recorded;
            commitOutcomes(requests, recorded);
            CommitMutations::State current = loadDocuments(named);
            // What a commit of the group wrote is read again by the next one that names it: only
            // the database knows its new version, which a Verify compares.
            std::set<ResourcePath> written;
            for (size_t i = 0; i < requests.size(); ++i) {
                const CommitRequest &request = requests[i];
                const auto id = std::make_pair(request.caller, request.commitId);
                const auto found = recorded.find(id);
                const std::optional<bool> outcome = request.commitId.isEmpty() || found == recorded.end() ? std::nullopt : std::optional<bool>(found->second);
                const auto load = [&] {
                    const bool stale = std::any_of(request.mutations.begin(), request.mutations.end(),
                                                   [&](const Mutation &mutation) { return written.count(mutation.path) > 0; });
                    if (stale)
                        return loadDocuments(request.mutations);
                    CommitMutations::State state;
                    for (const Mutation &mutation : request.mutations)
                        state.emplace(mutation.path, current.at(mutation.path));
                    return state;
                };
                bool final = false;
                try {
                    std::optional<Applied> applied =
                        applyCommit(request.mutations, request.caller, request.guard, request.commitId, outcome, load, final, outcomes[i].result);
                    if (applied) {
                        for (ResourcePath &path : applied->written) {
                            current[path] = applied->state.at(path);
                            written.insert(std::move(path));
                        }
                        if (!request.commitId.isEmpty())
                            recorded[id] = true;
                    }
                } catch (...) {
                    // A statement the database refused leaves the transaction unusable: the group
                    // goes again one commit at a time. Anything else is this commit's own answer,
                    // and it wrote nothing.
                    if (connection_.transactionBroken())
                        throw;
                    outcomes[i].result = {};
                    outcomes[i].failure = std::current_exception();
                }
            }
            // The group's rows, a few statements for all of its commits, go out with the COMMIT.
            sendStaged();
        });
    } catch (const BackEndException &e) {
        inTransaction_ = false;
        collectionIds_.clear();
        staged_ = {};
        // A connection lost on the way may have lost the COMMIT's answer, not the COMMIT: nothing
        // of the group may be applied again, nor answered as saved.
        if (e.code() == QLatin1String(codes::kUnavailable)) {
            failAll(std::current_exception());
            return outcomes;
        }
        return std::nullopt;
    } catch (...) {
        inTransaction_ = false;
        collectionIds_.clear();
        staged_ = {};
        failAll(std::current_exception());
        return outcomes;
    }
    inTransaction_ = false;
    return outcomes;
}

std::vector<DocumentEngine::CommitOutcome> PostgresDocumentEngine::commitOneByOne(const std::vector<CommitRequest> &requests)
{
    std::vector<CommitOutcome> outcomes(requests.size());
    try {
        connection_.transaction([&] {
            // Every document and commit id of the group is locked before any commit of it takes
            // the change counter's row, as a single commit does: two servers' groups and commits
            // then wait for each other in one order and never deadlock on that row. Taking a
            // lock again inside a commit below only counts it twice.
            planOnceByKey();
            std::vector<QString> keys;
            for (const CommitRequest &request : requests) {
                const std::vector<QString> own = lockKeysOf(request.mutations, request.caller, request.commitId);
                keys.insert(keys.end(), own.begin(), own.end());
            }
            lockKeys(keys);
            for (size_t i = 0; i < requests.size(); ++i) {
                const CommitRequest &request = requests[i];
                for (int attempt = 1;; ++attempt) {
                    bool final = false;
                    connection_.defer(QStringLiteral("SAVEPOINT korvaline_commit"));
                    try {
                        commitOnce(request.mutations, request.caller, request.guard, request.commitId, final, outcomes[i].result);
                        connection_.exec(QStringLiteral("RELEASE SAVEPOINT korvaline_commit"));
                        break;
                    } catch (...) {
                        // This commit alone is undone; the ones before it stand and the next one
                        // starts from them. Should the undoing fail, the whole group does.
                        const std::exception_ptr failure = std::current_exception();
                        inTransaction_ = false;
                        collectionIds_.clear();
                        staged_ = {};
                        outcomes[i].result = {};
                        connection_.exec(QStringLiteral("ROLLBACK TO SAVEPOINT korvaline_commit"));
                        connection_.exec(QStringLiteral("RELEASE SAVEPOINT korvaline_commit"));
                        bool again = false;
                        try {
                            std::rethrow_exception(failure);
                        } catch (const BackEndException &e) {
                            again = !final && e.code() == QLatin1String(codes::kAborted) && attempt < kCommitAttempts;
                        } catch (...) {
                        }
                        if (!again) {
                            outcomes[i].failure = failure;
                            break;
                        }
                    }
                }
            }
        });
    } catch (...) {
        // The flush failed (or undoing one commit did): nothing of the group may be answered as
        // saved.
        inTransaction_ = false;
        collectionIds_.clear();
        staged_ = {};
        const std::exception_ptr failure = std::current_exception();
        for (CommitOutcome &outcome : outcomes) {
            outcome.result = {};
            outcome.failure = failure;
        }
    }
    return outcomes;
}

void PostgresDocumentEngine::commitOnce(const std::vector<Mutation> &mutations, const QString &caller, const CommitGuard &guard,
                                        const QString &commitId, bool &final, CommitResult &result)
{
    result = {};
    inTransaction_ = true;
    staged_ = {};
    const bool alone = !connection_.inTransaction();
    connection_.transaction([&] {
        if (alone)
            planOnceByKey();
        // Held to the end of the transaction: no other commit touches these documents (or repeats
        // this commit id) until this one has committed or rolled back, and what is read below is
        // the latest committed state.
        lockKeys(lockKeysOf(mutations, caller, commitId));
        const std::optional<bool> recorded = commitId.isEmpty() ? std::nullopt : commitOutcome(caller, commitId);
        // Every document the mutations name, read in one statement rather than one each.
        applyCommit(mutations, caller, guard, commitId, recorded, [&] { return loadDocuments(mutations); }, final, result);
        sendStaged();
    });
    // Inside a group the writes are still waiting: they go with the savepoint's release.
    inTransaction_ = false;
}

std::optional<PostgresDocumentEngine::Applied> PostgresDocumentEngine::applyCommit(const std::vector<Mutation> &mutations, const QString &caller,
                                                                                   const CommitGuard &guard, const QString &commitId,
                                                                                   const std::optional<bool> &recorded,
                                                                                   const std::function<CommitMutations::State()> &load, bool &final,
                                                                                   CommitResult &result)
{
    // A failure of the commit itself (a settled id, a changed document, the guard's refusal) is
    // the caller's answer; only the database's own failures are worth another attempt.
    const auto decided = [&final](auto &&work) {
        try {
            return work();
        } catch (...) {
            final = true;
            throw;
        }
    };
    if (!commitId.isEmpty() && decided([&] { return CommitMutations::alreadyApplied(recorded, commitId); })) {
        result.applied = false;
        return std::nullopt;
    }
    const qint64 micros = CommitMutations::commitMicros(lastCommitMicros_);
    CommitMutations::State state = load();
    const CommitMutations applied = decided([&] {
        return CommitMutations(mutations, caller, Timestamp::fromMicrosecondsSinceEpoch(micros), std::move(state));
    });
    if (guard) {
        PgCommitView view(*this, applied.writes(), applied.finalState(), result.outbox);
        decided([&] { guard(view); });
    }
    Applied done;
    applied.forEachWrite([&](const ResourcePath &path, const std::optional<StoredDocument> &before, const std::optional<StoredDocument> &after) {
        writeDocument(path, before, after);
        done.written.push_back(path);
    });
    writeOutbox(result.outbox);
    if (!commitId.isEmpty() && std::find(staged_.records.begin(), staged_.records.end(), std::make_pair(caller, commitId)) == staged_.records.end())
        staged_.records.emplace_back(caller, commitId);
    logChanges(done.written);
    lastCommitMicros_ = micros;
    done.state = applied.finalState();
    return done;
}

void PostgresDocumentEngine::writeOutbox(std::vector<OutboxEntry> &outbox)
{
    for (OutboxEntry &entry : outbox)
        staged_.outbox.push_back(&entry);
}

void PostgresDocumentEngine::logChanges(const std::vector<ResourcePath> &changed)
{
    for (const ResourcePath &path : changed) {
        staged_.changedPaths.push_back(path.toString());
        staged_.changedIds.push_back(path.lastSegment());
        staged_.changedColls.push_back(QString::number(collectionId(path.parent().toString(), true)));
    }
}

namespace {

DocumentEngine::OutboxEntry outboxEntryAt(const PostgresResult &rows, int i)
{
    DocumentEngine::OutboxEntry entry;
    entry.id = rows.integer(i, 0);
    entry.trigger = rows.text(i, 1);
    entry.path = ResourcePath::document(rows.text(i, 2));
    if (!rows.isNull(i, 3)) {
        const QByteArray before = rows.bytes(i, 3);
        entry.before = ValueCodec::decodeFields(before.constData(), before.size());
    }
    const QByteArray after = rows.bytes(i, 4);
    entry.deleted = after.isEmpty();
    if (!entry.deleted)
        entry.after = ValueCodec::decodeFields(after.constData(), after.size());
    entry.createdBy = rows.text(i, 5);
    entry.writtenBy = rows.text(i, 6);
    entry.attempts = int(rows.integer(i, 7));
    return entry;
}

} // namespace

std::vector<DocumentEngine::OutboxEntry> PostgresDocumentEngine::pendingWork()
{
    const qint64 now = BackendClock::nowMs();
    // One statement claims and renews: rows another live server holds stay with it; when two
    // servers ask at once, the row lock makes the second see the first one's claim.
    const PostgresResult rows = connection_.exec(
        QStringLiteral("UPDATE trigger_outbox SET claimed_by = $1, lease_until = $2"
                       " WHERE claimed_by IS NULL OR claimed_by = $1 OR lease_until <= $3"
                       " RETURNING id, trigger, path, before, after, created_by, written_by, attempts"),
        {holder_, now + kLeaseMs, now}, true);
    std::vector<OutboxEntry> entries;
    entries.reserve(size_t(rows.rows()));
    for (int i = 0; i < rows.rows(); ++i)
        entries.push_back(outboxEntryAt(rows, i));
    std::sort(entries.begin(), entries.end(), [](const OutboxEntry &a, const OutboxEntry &b) { return a.id < b.id; });
    return entries;
}

void PostgresDocumentEngine::finishWork(const std::vector<qint64> &ids)
{
    if (ids.empty())
        return;
    // One round trip for the lot: the ids are numbers of our own, written as an array literal.
    QStringList numbers;
    numbers.reserve(qsizetype(ids.size()));
    for (const qint64 id : ids)
        numbers << QString::number(id);
    connection_.exec(QStringLiteral("DELETE FROM trigger_outbox WHERE id = ANY($1::bigint[])"),
                     {QStringLiteral("{%1}").arg(numbers.join(QLatin1Char(',')))});
}

void PostgresDocumentEngine::postponeWork(qint64 id)
{
    connection_.exec(QStringLiteral("UPDATE trigger_outbox SET attempts = attempts + 1 WHERE id = $1"), {id});
}

qint64 PostgresDocumentEngine::latestSequence()
{
    // No listening here: a handle that only reads the log (a trigger's store) would hold a
    // session whose notifications nobody takes. Unread, they fill its socket, the database's
    // session blocks writing them, and the notification queue cannot shrink past it. Whoever
    // follows the feed asks hasExternalChanges first, which listens from then on.
    return connection_.exec(QStringLiteral("SELECT seq FROM change_counter WHERE id = 1")).integer(0, 0);
}

DocumentEngine::ChangeSet PostgresDocumentEngine::changesSince(qint64 sequence)
{
    ChangeSet result;
    result.latest = sequence;
    read([&](Reader &) {
        const PostgresResult bounds = connection_.exec(
            QStringLiteral("SELECT (SELECT seq FROM change_counter WHERE id = 1), coalesce((SELECT min(seq) FROM change_log), 0)"));
        const qint64 newest = bounds.integer(0, 0);
        const qint64 oldest = bounds.integer(0, 1);
        if (newest <= sequence)
            return;
        if (oldest == 0 || oldest > sequence + 1)
            result.complete = false;
        // The documents come with their entries, as they stand in this read's snapshot: whoever
        // follows the feed reads nothing more. Entries from before the log named documents by
        // collection are read by path.
        const PostgresResult rows = connection_.exec(
            QStringLiteral("SELECT c.path, c.coll IS NOT NULL, %1 FROM change_log c LEFT JOIN documents d ON d.coll = c.coll AND d.doc_id = c.doc_id"
                           " WHERE c.seq > $1 ORDER BY c.seq")
                .arg(QLatin1String(kDocumentColumns)),
            {sequence}, true);
        result.paths.reserve(size_t(rows.rows()));
        result.documents.reserve(size_t(rows.rows()));
        for (int i = 0; i < rows.rows(); ++i) {
            ResourcePath path = ResourcePath::document(rows.text(i, 0));
            if (!rows.boolean(i, 1))
                result.documents.push_back(loadDocument(path));
            else if (rows.isNull(i, 2))
                result.documents.push_back(std::nullopt);
            else
                result.documents.push_back(documentAt(rows, i, path.parent(), 2));
            result.paths.push_back(std::move(path));
        }
        result.latest = newest;
    });
    return result;
}

void PostgresDocumentEngine::ensureListening()
{
    if (listener_)
        return;
    auto listener = std::make_unique<PostgresConnection>(url_, QString::fromLatin1(documents::kPlugin));
    listener->listen(QString::fromLatin1(kChannel));
    listener_ = std::move(listener);
}

bool PostgresDocumentEngine::hasExternalChanges()
{
    if (!listener_) {
        ensureListening();
        // Nothing was heard before listening began: anything may have happened.
        return true;
    }
    QStringList payloads;
    try {
        payloads = listener_->takeNotifications();
    } catch (const BackEndException &) {
        // The connection broke; notifications may have been lost with it.
        listener_.reset();
        ensureListening();
        return true;
    }
    return std::any_of(payloads.begin(), payloads.end(), [&](const QString &p) { return p != token_; });
}

int PostgresDocumentEngine::changeNotificationSocket()
{
    ensureListening();
    return listener_->socket();
}

void PostgresDocumentEngine::setReadBudget(qint64 milliseconds)
{
    readBudgetMs_ = std::max<qint64>(milliseconds, 0);
}

void PostgresDocumentEngine::interrupt()
{
    interrupted_.store(true);
    std::lock_guard lock(cancelMutex_);
    if (cancel_) {
        char error[256];
        PQcancel(cancel_, error, int(sizeof error));
    }
}

void PostgresDocumentEngine::importDocuments(const std::vector<StoredDocument> &batch)
{
    if (inTransaction_)
        fail(codes::kFailedPrecondition, QStringLiteral("A copy cannot be written while the store is being read."));
    if (batch.empty())
        return;
    inTransaction_ = true;
    staged_ = {};
    try {
        connection_.transaction([&] {
            std::vector<QString> changed;
            changed.reserve(batch.size());
            for (const StoredDocument &doc : batch)
                changed.push_back(doc.path.toString());
            lockKeys(changed);
            // A path already taken fails the insert as "already-exists", and the batch with it.
            std::vector<ResourcePath> paths;
            paths.reserve(batch.size());
            for (const StoredDocument &doc : batch) {
                writeDocument(doc.path, std::nullopt, doc);
                paths.push_back(doc.path);
            }
            logChanges(paths);
            sendStaged();
        });
    } catch (...) {
        inTransaction_ = false;
        // Ids of collections added by the rolled-back transaction are gone again.
        collectionIds_.clear();
        staged_ = {};
        throw;
    }
    inTransaction_ = false;
}

std::unique_ptr<DocumentEngine> openPostgresDocumentEngine(const QString &url, const StoreFile::Options &)
{
    return std::make_unique<PostgresDocumentEngine>(url);
}

} // namespace cloud
