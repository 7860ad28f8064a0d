// Page queries and batch writes of the document store beside plain SQLite doing the same work in
// the same run. Every pair reports our time, the anchor's ("anchor_us") and ours / anchor
// ("ratio"); pages of 1,000,000 documents have no anchor and report our time only.
//
// The anchors: one table of JSON documents with an expression index on (filtered field,
// createdAt) per query, queried with ORDER BY ... LIMIT 50, each of the 50 rows parsed with
// QJsonDocument; for writes, the same table with the three expression indexes the order list
// queries need, 500 inserts per transaction. Both sides use write-ahead logging with full
// synchronisation. Our store declares the same queries in its index plan (a pair per filtered
// field with createdAt, and createdAt alone), so both keep the same number of index rows; the
// writes also run once with no plan, every field indexed, as the store did before plans.
//
//   cmake --build build --target store_scale_bench && build/bench/store_scale_bench --benchmark_min_time=0.2
#include "bench/support/await_task.h"
#include "cloud/documents/document_store.h"
#include "cloud/documents/local_document_backend.h"
#include "cloud/documents/sqlite_document_engine.h"
#include "cloud/documents/value_codec.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>

using namespace cloud;
using bench::await;

namespace {

const QString kOrders = QStringLiteral("companies/c1/modular_tank/root/orders");
constexpr qint64 kEpoch = 1'700'000'000'000'000;

// The index plan of the queries below: what the anchor's expression indexes cover.
IndexPlan planOf(const std::vector<const char *> &filteredFields)
{
    IndexPlan::Collection orders{QStringLiteral("orders"), {QStringLiteral("createdAt")}, {}};
    for (const char *field : filteredFields)
        orders.pairs.push_back({QString::fromLatin1(field), QStringLiteral("createdAt")});
    return IndexPlan({orders});
}
const std::vector<const char *> kPageFields = {"status", "createdByUserId", "customerId", "region"};
const std::vector<const char *> kWriteFields = {"status", "createdByUserId"};

// Our store opened with an index plan.
struct Store {
    Store(const QString &file, const IndexPlan &plan)
        : client(std::make_shared<LocalDocumentBackend>(std::make_unique<SqliteDocumentEngine>(file, StoreFile::Options{}, plan), nullptr))
    {
    }
    CollectionReference collection(const QString &path) const { return CollectionReference(client, ResourcePath::collection(path)); }
    WriteBatch batch() const { return WriteBatch(client); }
    std::shared_ptr<LocalDocumentBackend> client;
};

// An order as the order list stores it. The filtered fields span the selectivities of the list's
// queries: status 1/2, creator 1/25, customer 1/2,500, region 1/150 (about the count at which a
// million-document page is hardest to plan).
struct Order {
    QString status;
    QString creator;
    QString customer;
    QString region;
    QString viewerA;
    QString viewerB;
    qint64 createdAt;
    int number;
    double volume;
    bool onHold;
};

Order order(int i)
{
    static const char *kStatuses[] = {"pendingApproval", "approved", "cancelled", "approved"};
    // Creation times are a permutation of the indexes, so insertion order is not time order.
    const qint64 slot = (qint64(i) * 7919) % 1'000'003;
    return {QString::fromLatin1(kStatuses[i % 4]),
            QStringLiteral("user-%1").arg(i % 25),
            QStringLiteral("customer-%1").arg(i % 2500),
            QStringLiteral("region-%1").arg(i % 150),
            QStringLiteral("user-%1").arg((i + 1) % 25),
            QStringLiteral("user-%1").arg((i + 7) % 25),
            kEpoch + slot * 60'000'000,
            3000 + i,
            12.5 + i % 40,
            i % 9 == 0};
}

MapValue fieldsOf(int i)
{
    const Order o = order(i);
    return {{"id", QStringLiteral("order-%1").arg(i)},
            {"status", o.status},
            {"createdByUserId", o.creator},
            {"customerId", o.customer},
            {"region", o.region},
            {"visibleToUserIds", ArrayValue{o.viewerA, o.viewerB}},
            {"createdAt", Timestamp::fromMicrosecondsSinceEpoch(o.createdAt)},
            {"customerTitle", QStringLiteral("Customer %1").arg(i)},
            {"workOrderNumber", o.number},
            {"volume", o.volume},
            {"hold", MapValue{{"isOnHold", o.onHold}, {"reason", "other"}}}};
}

QByteArray jsonOf(int i)
{
    const Order o = order(i);
    QJsonObject json{{"id", QStringLiteral("order-%1").arg(i)},
                     {"status", o.status},
                     {"createdByUserId", o.creator},
                     {"customerId", o.customer},
                     {"region", o.region},
                     {"visibleToUserIds", QJsonArray{o.viewerA, o.viewerB}},
                     {"createdAt", double(o.createdAt)},
                     {"customerTitle", QStringLiteral("Customer %1").arg(i)},
                     {"workOrderNumber", o.number},
                     {"volume", o.volume},
                     {"hold", QJsonObject{{"isOnHold", o.onHold}, {"reason", "other"}}}};
    return QJsonDocument(json).toJson(QJsonDocument::Compact);
}

void check(sqlite3 *db, int rc)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(sqlite3_errmsg(db));
}

void exec(sqlite3 *db, const char *sql)
{
    check(db, sqlite3_exec(db, sql, nullptr, nullptr, nullptr));
}

sqlite3 *openRaw(const QString &file)
{
    sqlite3 *db = nullptr;
    check(db, sqlite3_open(QFile::encodeName(file).constData(), &db));
    exec(db, "PRAGMA journal_mode=WAL");
    exec(db, "PRAGMA synchronous=FULL");
    exec(db, "PRAGMA cache_size=-65536");
    exec(db, "PRAGMA mmap_size=268435456");
    return db;
}

// The anchor: JSON documents in one table.
class RawStore {
public:
    RawStore(const QString &file, const std::vector<const char *> &indexedFields)
        : db_(openRaw(file))
    {
        exec(db_, "CREATE TABLE docs(id INTEGER PRIMARY KEY, doc_id TEXT NOT NULL UNIQUE, body TEXT NOT NULL)");
        for (const char *field : indexedFields) {
            const QByteArray sql = QByteArray("CREATE INDEX docs_") + field + " ON docs(json_extract(body, '$." + field
                + "'), json_extract(body, '$.createdAt'))";
            exec(db_, sql.constData());
        }
        exec(db_, "CREATE INDEX docs_created ON docs(json_extract(body, '$.createdAt'))");
        check(db_, sqlite3_prepare_v2(db_, "INSERT INTO docs(doc_id, body) VALUES (?1, ?2)", -1, &insert_, nullptr));
    }
    ~RawStore()
    {
        sqlite3_finalize(insert_);
        sqlite3_close(db_);
    }

    void insert(int from, int to, const QString &prefix)
    {
        exec(db_, "BEGIN IMMEDIATE");
        for (int i = from; i < to; ++i) {
            const QByteArray id = (prefix + QString::number(i)).toUtf8();
            const QByteArray body = jsonOf(i);
            sqlite3_bind_text(insert_, 1, id.constData(), int(id.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(insert_, 2, body.constData(), int(body.size()), SQLITE_TRANSIENT);
            check(db_, sqlite3_step(insert_));
            sqlite3_reset(insert_);
        }
        exec(db_, "COMMIT");
    }

    // One page: the filter, newest first, 50 rows, each decoded.
    int page(const char *field, const QString &value)
    {
        sqlite3_stmt *&stmt = pages_[field];
        if (!stmt) {
            const QByteArray sql = QByteArray("SELECT doc_id, body FROM docs WHERE json_extract(body, '$.") + field
                + "') = ?1 ORDER BY json_extract(body, '$.createdAt') DESC LIMIT 50";
            check(db_, sqlite3_prepare_v2(db_, sql.constData(), -1, &stmt, nullptr));
        }
        const QByteArray v = value.toUtf8();
        sqlite3_bind_text(stmt, 1, v.constData(), int(v.size()), SQLITE_TRANSIENT);
        int rows = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            const auto *body = static_cast<const char *>(sqlite3_column_blob(stmt, 1));
            const QJsonObject doc = QJsonDocument::fromJson(QByteArray::fromRawData(body, sqlite3_column_bytes(stmt, 1))).object();
            const QString id = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
            rows += doc.isEmpty() || id.isEmpty() ? 0 : 1;
        }
        sqlite3_reset(stmt);
        return rows;
    }

private:
    sqlite3 *db_ = nullptr;
    sqlite3_stmt *insert_ = nullptr;
    std::map<std::string, sqlite3_stmt *> pages_;
};

// Writes the engine's own layout directly: documents, their packed keys and their index rows, in
// one transaction, index rows in key order. Only for sizes where committing through the engine would take minutes;
// the smallest store is written through the engine and the write benchmark measures that path.
void bulkLoad(Store &db, const QString &file, int count)
{
    const IndexPlan plan = planOf(kPageFields);
    const IndexPlan::Collection *orders = plan.find(QStringLiteral("orders"));
    await(db.collection(kOrders).doc(QStringLiteral("order-0")).set(fieldsOf(0)));
    sqlite3 *raw = openRaw(file);
    exec(raw, "BEGIN IMMEDIATE");
    sqlite3_stmt *stmt = nullptr;
    check(raw, sqlite3_prepare_v2(raw, "SELECT id FROM collections WHERE path = ?1", -1, &stmt, nullptr));
    const QByteArray path = kOrders.toUtf8();
    sqlite3_bind_text(stmt, 1, path.constData(), int(path.size()), SQLITE_TRANSIENT);
    check(raw, sqlite3_step(stmt));
    const qint64 coll = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);

    sqlite3_stmt *doc = nullptr;
    check(raw, sqlite3_prepare_v2(raw, "INSERT INTO documents(coll, doc_id, fields, create_time, update_time, version, created_by)"
                                       " VALUES (?1, ?2, ?3, ?4, ?4, 1, '')", -1, &doc, nullptr));
    sqlite3_stmt *keys = nullptr;
    check(raw, sqlite3_prepare_v2(raw, "INSERT INTO doc_keys(doc, keys) VALUES (?1, ?2)", -1, &keys, nullptr));
    sqlite3_stmt *row = nullptr;
    check(raw, sqlite3_prepare_v2(raw, "INSERT OR IGNORE INTO field_index(coll, field, kind, value, doc) VALUES (?1, ?2, ?3, ?4, ?5)", -1, &row, nullptr));
    struct Pending {
        QByteArray field;
        int kind;
        QByteArray key;
        qint64 doc;
        bool operator<(const Pending &o) const { return std::tie(field, kind, key, doc) < std::tie(o.field, o.kind, o.key, o.doc); }
    };
    constexpr int kChunk = 100000;
    for (int start = 1; start < count; start += kChunk) {
        std::vector<Pending> pending;
        for (int i = start; i < std::min(count, start + kChunk); ++i) {
            const MapValue fields = fieldsOf(i);
            const QByteArray id = QStringLiteral("order-%1").arg(i).toUtf8();
            const QByteArray blob = ValueCodec::encodeFields(fields);
            sqlite3_bind_int64(doc, 1, coll);
            sqlite3_bind_text(doc, 2, id.constData(), int(id.size()), SQLITE_TRANSIENT);
            sqlite3_bind_blob(doc, 3, blob.constData(), int(blob.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int64(doc, 4, kEpoch);
            check(raw, sqlite3_step(doc));
            sqlite3_reset(doc);
            const qint64 rowId = sqlite3_last_insert_rowid(raw);
            const QByteArray packed = SqliteDocumentEngine::packIndexRows(fields, orders);
            sqlite3_bind_int64(keys, 1, rowId);
            sqlite3_bind_blob(keys, 2, packed.constData(), int(packed.size()), SQLITE_TRANSIENT);
            check(raw, sqlite3_step(keys));
            sqlite3_reset(keys);
            for (const SqliteDocumentEngine::IndexRow &r : SqliteDocumentEngine::indexRows(fields, orders))
                pending.push_back({r.field.toUtf8(), r.kind, r.key, rowId});
        }
        std::sort(pending.begin(), pending.end());
        for (const Pending &p : pending) {
            sqlite3_bind_int64(row, 1, coll);
            sqlite3_bind_text(row, 2, p.field.constData(), int(p.field.size()), SQLITE_STATIC);
            sqlite3_bind_int64(row, 3, p.kind);
            sqlite3_bind_blob(row, 4, p.key.constData(), int(p.key.size()), SQLITE_STATIC);
            sqlite3_bind_int64(row, 5, p.doc);
            check(raw, sqlite3_step(row));
            sqlite3_reset(row);
        }
    }
    sqlite3_finalize(doc);
    sqlite3_finalize(keys);
    sqlite3_finalize(row);
    exec(raw, "COMMIT");
    sqlite3_close(raw);
}

// One size of the order collection: our store and, up to 100,000, the anchor with the same orders.
struct Scale {
    explicit Scale(int count)
        : size(count)
        , db(dir.filePath(QStringLiteral("ours.db")), planOf(kPageFields))
    {
        QElapsedTimer timer;
        timer.start();
        if (count <= 10000) {
            const CollectionReference orders = db.collection(kOrders);
            for (int start = 0; start < count; start += 500) {
                WriteBatch batch = db.batch();
                for (int i = start; i < std::min(count, start + 500); ++i)
                    batch.set(orders.doc(QStringLiteral("order-%1").arg(i)), fieldsOf(i));
                await(batch.commit());
            }
        } else {
            bulkLoad(db, dir.filePath(QStringLiteral("ours.db")), count);
        }
        const qint64 ours = timer.restart();
        if (count <= 100000) {
            raw = std::make_unique<RawStore>(dir.filePath(QStringLiteral("anchor.db")),
                                             kPageFields);
            for (int start = 0; start < count; start += 50000)
                raw->insert(start, std::min(count, start + 50000), QStringLiteral("order-"));
        }
        fprintf(stderr, "built %d orders: ours %lld ms, anchor %lld ms\n", count, ours, timer.elapsed());
    }
    int size;
    QTemporaryDir dir;
    Store db;
    std::unique_ptr<RawStore> raw;
};

Scale &scale(int count)
{
    static std::map<int, std::unique_ptr<Scale>> scales;
    auto &s = scales[count];
    if (!s)
        s = std::make_unique<Scale>(count);
    return *s;
}

// A page of 50, filtered and newest first, beside the anchor's page.
void BM_Page(benchmark::State &state, const char *field, const QString &value)
{
    Scale &s = scale(int(state.range(0)));
    const Query query = s.db.collection(kOrders)
                            .whereEqualTo(QString::fromLatin1(field), value)
                            .orderBy(QStringLiteral("createdAt"), Query::Direction::Descending)
                            .limit(50);
    const qsizetype expected = await(query.get()).size(); // also warms the plan, as a list's first load would
    QElapsedTimer timer;
    qint64 oursNs = 0;
    qint64 anchorNs = 0;
    for (auto _ : state) {
        timer.start();
        const QuerySnapshot page = await(query.get());
        const qint64 ours = timer.nsecsElapsed();
        if (page.size() != expected)
            state.SkipWithError("the page changed");
        oursNs += ours;
        if (s.raw) {
            timer.start();
            const int rows = s.raw->page(field, value);
            anchorNs += timer.nsecsElapsed();
            if (rows != expected)
                state.SkipWithError("the anchor's page differs");
        }
        state.SetIterationTime(double(ours) / 1e9);
    }
    if (s.raw && anchorNs > 0) {
        state.counters["anchor_us"] = double(anchorNs) / 1e3 / double(state.iterations());
        state.counters["ratio"] = double(oursNs) / double(anchorNs);
    }
    state.counters["page"] = double(expected);
}

void pages(benchmark::internal::Benchmark *b)
{
    b->Arg(10000)->Arg(100000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMicrosecond);
}
BENCHMARK_CAPTURE(BM_Page, status_half, "status", QStringLiteral("approved"))->Apply(pages);
BENCHMARK_CAPTURE(BM_Page, creator_1_in_25, "createdByUserId", QStringLiteral("user-3"))->Apply(pages);
BENCHMARK_CAPTURE(BM_Page, region_1_in_150, "region", QStringLiteral("region-7"))->Apply(pages);
BENCHMARK_CAPTURE(BM_Page, customer_1_in_2500, "customerId", QStringLiteral("customer-7"))->Apply(pages);

// 500 new orders in one batch, beside 500 JSON rows in one transaction with the indexes the list's
// queries need. Reports documents per second for both. Argument 1: our store declares those
// queries; 0: no plan, every field and array element indexed.
void BM_BatchWrite500(benchmark::State &state)
{
    const bool declared = state.range(0) != 0;
    static QTemporaryDir dir;
    static std::map<bool, std::unique_ptr<Store>> stores;
    auto &store = stores[declared];
    if (!store)
        store = std::make_unique<Store>(dir.filePath(declared ? QStringLiteral("writes.db") : QStringLiteral("writes-unplanned.db")),
                                        declared ? planOf(kWriteFields) : IndexPlan());
    Store &db = *store;
    static std::map<bool, std::unique_ptr<RawStore>> anchors;
    auto &anchor = anchors[declared];
    if (!anchor)
        anchor = std::make_unique<RawStore>(dir.filePath(declared ? QStringLiteral("anchor-writes.db") : QStringLiteral("anchor-writes-2.db")),
                                            kWriteFields);
    RawStore &raw = *anchor;
    static std::map<bool, int> nextOf;
    int &next = nextOf[declared];
    const CollectionReference orders = db.collection(kOrders);
    QElapsedTimer timer;
    qint64 oursNs = 0;
    qint64 anchorNs = 0;
    for (auto _ : state) {
        const int from = next;
        next += 500;
        timer.start();
        WriteBatch batch = db.batch();
        for (int i = from; i < from + 500; ++i)
            batch.set(orders.doc(QStringLiteral("order-%1").arg(i)), fieldsOf(i));
        await(batch.commit());
        const qint64 ours = timer.nsecsElapsed();
        oursNs += ours;
        timer.start();
        raw.insert(from, from + 500, QStringLiteral("order-"));
        anchorNs += timer.nsecsElapsed();
        state.SetIterationTime(double(ours) / 1e9);
    }
    const double docs = 500.0 * double(state.iterations());
    state.counters["ours_docs_per_s"] = docs / (double(oursNs) / 1e9);
    state.counters["anchor_docs_per_s"] = docs / (double(anchorNs) / 1e9);
    state.counters["ratio"] = double(anchorNs) / double(oursNs); // ours / anchor throughput
}
BENCHMARK(BM_BatchWrite500)->ArgName("declared")->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
