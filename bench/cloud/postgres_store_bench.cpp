// The server's storage engines side by side in one run: our SQLite engine, our PostgreSQL engine
// and, as the anchor, plain PostgreSQL statements on the same rows (one table of id, creator,
// creation time and the JSONB document, with a B-tree on (creator, created_at) that the page's
// query walks). Each benchmark times all three per iteration and reports them with the ratios
// postgres / raw and postgres / sqlite. Before timing, each page is checked to hold the same 50
// documents on all three sides; a difference stops the run.
//
// Measured: a page of 50 of one creator's orders (1 in 25), newest first, out of 10,000 (and out of 1,000,000 with
// --million: loading takes several minutes), once with single-field index rows and once on a
// collection that declares the (creator, creation time) pair; single writes and 500-document
// batches per second;
// commit-to-listener latency within one server (the committing engine finds the change in its
// change log and reads the document) and across two (a second engine on the same database is
// woken by its notification socket, reads the change log and the document). Across two has no
// SQLite side: one SQLite file is served by one server.
//
//   cmake --build build --target postgres_store_bench && build/bench/postgres_store_bench [--million]
#include "tests/support/postgres_cluster.h"

#include "cloud/documents/index_plan.h"
#include "cloud/documents/query_definition.h"
#include "cloud/documents/query_matcher.h"
#include "cloud/documents/sqlite_document_engine.h"
#include "cloud/postgres/postgres_connection.h"
#include "cloud/postgres/postgres_document_engine.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>

#include <poll.h>

using namespace cloud;

namespace {

const QString kOrders = QStringLiteral("companies/c1/modular_tank/root/orders");
// The same orders under a collection whose plan declares the page's pair.
const QString kPairedOrders = QStringLiteral("companies/c1/modular_tank/root/paired_orders");
const QString kWrites = QStringLiteral("companies/c2/modular_tank/root/orders");
constexpr qint64 kEpoch = 1'700'000'000'000'000;
bool withMillion = false;

// Single fields, the form the order list's plan takes: a member's own orders by creator, newest
// first; and the same fields with the pair that serves that page from one range.
IndexPlan plan()
{
    const QStringList fields{QStringLiteral("createdByUserId"), QStringLiteral("createdAt")};
    return IndexPlan({IndexPlan::Collection{QStringLiteral("orders"), fields, {}},
                      IndexPlan::Collection{QStringLiteral("paired_orders"), fields,
                                            {{QStringLiteral("createdByUserId"), QStringLiteral("createdAt")}}}});
}

const char *status(int i)
{
    static const char *kStatuses[] = {"pendingApproval", "approved", "cancelled", "approved"};
    return kStatuses[i % 4];
}
// Creation times are a permutation of the indexes, so insertion order is not time order.
qint64 createdAt(int i) { return kEpoch + ((qint64(i) * 7919) % 1'000'003) * 60'000'000; }

MapValue fieldsOf(int i)
{
    return {{"id", QStringLiteral("order-%1").arg(i)},
            {"status", QString::fromLatin1(status(i))},
            {"createdByUserId", QStringLiteral("user-%1").arg(i % 25)},
            {"customerId", QStringLiteral("customer-%1").arg(i % 2500)},
            {"createdAt", Timestamp::fromMicrosecondsSinceEpoch(createdAt(i))},
            {"customerTitle", QStringLiteral("Customer %1").arg(i)},
            {"workOrderNumber", 3000 + i},
            {"volume", 12.5 + i % 40},
            {"hold", MapValue{{"isOnHold", i % 9 == 0}, {"reason", "other"}}}};
}

QJsonObject jsonOf(int i)
{
    return {{"id", QStringLiteral("order-%1").arg(i)},
            {"status", QString::fromLatin1(status(i))},
            {"createdByUserId", QStringLiteral("user-%1").arg(i % 25)},
            {"customerId", QStringLiteral("customer-%1").arg(i % 2500)},
            {"createdAtUs", createdAt(i)},
            {"customerTitle", QStringLiteral("Customer %1").arg(i)},
            {"workOrderNumber", 3000 + i},
            {"volume", 12.5 + i % 40},
            {"hold", QJsonObject{{"isOnHold", i % 9 == 0}, {"reason", "other"}}}};
}

Mutation setOrder(const QString &collection, int i)
{
    Mutation m;
    m.path = ResourcePath::collection(collection).child(QStringLiteral("order-%1").arg(i));
    m.data = fieldsOf(i);
    return m;
}

// The anchor's table, written the way an application without our engine would: the whole batch
// as one JSON array, unpacked by the database in one statement.
class RawTable {
public:
    RawTable(const QString &url, const QString &name)
        : db_(url, QStringLiteral("bench"))
        , name_(name)
    {
        // `name` is one of this file's constants, never outside input.
        db_.exec(QStringLiteral("CREATE TABLE %1(id text COLLATE \"C\" PRIMARY KEY, owner text NOT NULL, created_at bigint NOT NULL,"
                                " body jsonb NOT NULL)").arg(name_));
        db_.exec(QStringLiteral("CREATE INDEX %1_page ON %1(owner, created_at DESC)").arg(name_));
        insertSql_ = QStringLiteral("INSERT INTO %1(id, owner, created_at, body) SELECT e->>'id', e->>'createdByUserId', (e->>'createdAtUs')::bigint, e"
                                    " FROM jsonb_array_elements($1::jsonb) AS e").arg(name_);
        pageSql_ = QStringLiteral("SELECT id, body FROM %1 WHERE owner = $1 ORDER BY created_at DESC LIMIT 50").arg(name_);
        getSql_ = QStringLiteral("SELECT body FROM %1 WHERE id = $1").arg(name_);
    }
    void insert(int from, int to)
    {
        QJsonArray rows;
        for (int i = from; i < to; ++i)
            rows.append(jsonOf(i));
        db_.exec(insertSql_, {QString::fromUtf8(QJsonDocument(rows).toJson(QJsonDocument::Compact))});
    }
    // The ids of the page, each row's document parsed as the application would.
    QStringList page(const QString &value)
    {
        const PostgresResult rows = db_.exec(pageSql_, {value});
        QStringList ids;
        for (int r = 0; r < rows.rows(); ++r) {
            const QJsonObject body = QJsonDocument::fromJson(rows.text(r, 1).toUtf8()).object();
            if (!body.isEmpty())
                ids << rows.text(r, 0);
        }
        return ids;
    }
    bool has(const QString &id) { return db_.exec(getSql_, {id}).rows() == 1; }
    PostgresConnection &connection() { return db_; }

private:
    PostgresConnection db_;
    QString name_;
    QString insertSql_;
    QString pageSql_;
    QString getSql_;
};

QueryDefinition pageOf(const QString &collection, const QString &value)
{
    QueryDefinition q;
    q.collection = ResourcePath::collection(collection);
    q.filters.push_back({FieldPath({QStringLiteral("createdByUserId")}), QueryDefinition::Operator::Equal, Value(value)});
    q.orderBy.push_back({FieldPath({QStringLiteral("createdAt")}), true});
    q.limit = 50;
    return q;
}

QStringList pageIds(DocumentEngine &engine, const QueryMatcher &matcher)
{
    QStringList ids;
    engine.read([&](DocumentEngine::Reader &reader) {
        for (const StoredDocument &doc : reader.query(matcher, {}))
            ids << doc.path.lastSegment();
    });
    return ids;
}

// One database for the whole run, with the three sides of every measure.
struct Sides {
    Sides()
        : url(testsupport::PostgresCluster::shared().createDatabase(QStringLiteral("bench")))
        , sqlite(std::make_unique<SqliteDocumentEngine>(dir.filePath(QStringLiteral("ours.db")), StoreFile::Options{}, plan()))
        , postgres(std::make_unique<PostgresDocumentEngine>(url, plan()))
        , raw(url, QStringLiteral("raw_orders"))
        , rawWrites(url, QStringLiteral("raw_writes"))
    {
    }
    QTemporaryDir dir;
    QString url;
    std::unique_ptr<SqliteDocumentEngine> sqlite;
    std::unique_ptr<PostgresDocumentEngine> postgres;
    RawTable raw;
    RawTable rawWrites;
    // Orders in each of our engines' collections, and in the anchor's one table.
    std::map<QString, int> loaded;
    int rawLoaded = 0;
    int nextWrite = 0;
};

Sides &sides()
{
    static Sides instance;
    return instance;
}

// Grows `collection` to `count` orders on all three sides.
void loadTo(const QString &collection, int count)
{
    Sides &s = sides();
    int &loaded = s.loaded[collection];
    if (loaded >= count)
        return;
    QElapsedTimer timer;
    timer.start();
    qint64 sqliteMs = 0, postgresMs = 0, rawMs = 0;
    for (int start = loaded; start < count; start += 1000) {
        const int end = std::min(count, start + 1000);
        timer.restart();
        std::vector<Mutation> batch;
        for (int i = start; i < end; ++i)
            batch.push_back(setOrder(collection, i));
        s.sqlite->commit(batch, QString(), {});
        sqliteMs += timer.restart();
        std::vector<StoredDocument> docs;
        for (int i = start; i < end; ++i)
            docs.push_back({ResourcePath::collection(collection).child(QStringLiteral("order-%1").arg(i)), fieldsOf(i),
                            Timestamp::fromMicrosecondsSinceEpoch(kEpoch), Timestamp::fromMicrosecondsSinceEpoch(kEpoch), 1, QString()});
        s.postgres->importDocuments(docs);
        postgresMs += timer.restart();
        if (end > s.rawLoaded) {
            s.raw.insert(std::max(start, s.rawLoaded), end);
            s.rawLoaded = end;
        }
        rawMs += timer.restart();
    }
    s.raw.connection().exec(QStringLiteral("ANALYZE"));
    loaded = count;
    std::fprintf(stderr, "loaded %d %s: sqlite %lld ms, postgres %lld ms, raw %lld ms\n", count, qPrintable(ResourcePath::collection(collection).lastSegment()), sqliteMs, postgresMs, rawMs);
}

void report(benchmark::State &state, qint64 sqliteNs, qint64 postgresNs, qint64 rawNs, double perIteration, const char *unit)
{
    const double n = double(state.iterations());
    const auto value = [&](qint64 ns) { return perIteration > 0 ? perIteration * n / (double(ns) / 1e9) : double(ns) / 1e3 / n; };
    if (sqliteNs > 0)
        state.counters[std::string("sqlite_") + unit] = value(sqliteNs);
    state.counters[std::string("postgres_") + unit] = value(postgresNs);
    state.counters[std::string("raw_") + unit] = value(rawNs);
    // Times: ours / anchor; rates: ours / anchor as well (below 1 is slower).
    state.counters["pg_vs_raw"] = perIteration > 0 ? double(rawNs) / double(postgresNs) : double(postgresNs) / double(rawNs);
    if (sqliteNs > 0)
        state.counters["pg_vs_sqlite"] = perIteration > 0 ? double(sqliteNs) / double(postgresNs) : double(postgresNs) / double(sqliteNs);
}

void BM_Page(benchmark::State &state)
{
    const int count = int(state.range(0));
    const QString collection = state.range(1) ? kPairedOrders : kOrders;
    loadTo(collection, count);
    Sides &s = sides();
    const QString value = QStringLiteral("user-3");
    const QueryMatcher matcher(pageOf(collection, value));
    const QStringList expected = pageIds(*s.sqlite, matcher);
    if (expected.size() != 50 || pageIds(*s.postgres, matcher) != expected || s.raw.page(value) != expected) {
        state.SkipWithError("the three sides do not return the same page");
        return;
    }
    QElapsedTimer timer;
    qint64 sqliteNs = 0, postgresNs = 0, rawNs = 0;
    for (auto _ : state) {
        timer.start();
        benchmark::DoNotOptimize(pageIds(*s.sqlite, matcher));
        sqliteNs += timer.nsecsElapsed();
        timer.start();
        benchmark::DoNotOptimize(pageIds(*s.postgres, matcher));
        const qint64 ours = timer.nsecsElapsed();
        postgresNs += ours;
        timer.start();
        benchmark::DoNotOptimize(s.raw.page(value));
        rawNs += timer.nsecsElapsed();
        state.SetIterationTime(double(ours) / 1e9);
    }
    report(state, sqliteNs, postgresNs, rawNs, 0, "us");
}

void pages(benchmark::internal::Benchmark *b)
{
    // Both forms at one size before the next: the anchor's table grows with the first of them.
    b->Args({10000, 0})->Args({10000, 1});
    if (withMillion)
        b->Args({1000000, 0})->Args({1000000, 1});
    b->ArgNames({"of", "pair"})->UseManualTime()->Unit(benchmark::kMicrosecond);
}

// `size` new orders per commit: 1 for single writes, 500 for batches. Reports documents per second.
void BM_Write(benchmark::State &state)
{
    const int size = int(state.range(0));
    Sides &s = sides();
    QElapsedTimer timer;
    qint64 sqliteNs = 0, postgresNs = 0, rawNs = 0;
    for (auto _ : state) {
        const int from = s.nextWrite;
        s.nextWrite += size;
        std::vector<Mutation> batch;
        for (int i = from; i < from + size; ++i)
            batch.push_back(setOrder(kWrites, i));
        timer.start();
        s.sqlite->commit(batch, QString(), {});
        sqliteNs += timer.nsecsElapsed();
        timer.start();
        s.postgres->commit(batch, QString(), {});
        const qint64 ours = timer.nsecsElapsed();
        postgresNs += ours;
        timer.start();
        s.rawWrites.insert(from, from + size);
        rawNs += timer.nsecsElapsed();
        state.SetIterationTime(double(ours) / 1e9);
    }
    report(state, sqliteNs, postgresNs, rawNs, double(size), "docs_per_s");
}

bool containsPath(const DocumentEngine::ChangeSet &changes, const ResourcePath &path)
{
    return std::find(changes.paths.begin(), changes.paths.end(), path) != changes.paths.end();
}

// Commit, then the same engine finds the change in its log and reads the document: what a server
// does for its own listeners after each commit.
qint64 withinOne(DocumentEngine &engine, int i)
{
    QElapsedTimer timer;
    const qint64 seen = engine.latestSequence();
    const Mutation m = setOrder(kWrites, i);
    timer.start();
    engine.commit({m}, QString(), {});
    const DocumentEngine::ChangeSet changes = engine.changesSince(seen);
    std::optional<StoredDocument> doc;
    engine.read([&](DocumentEngine::Reader &reader) { doc = reader.get(m.path); });
    const qint64 ns = timer.nsecsElapsed();
    if (!containsPath(changes, m.path) || !doc)
        throw std::runtime_error("the change did not reach the listener");
    return ns;
}

void waitReadable(int socket)
{
    pollfd fd{socket, POLLIN, 0};
    if (::poll(&fd, 1, 10000) != 1)
        throw std::runtime_error("no notification within 10 s");
}

void BM_CommitToListener_WithinOne(benchmark::State &state)
{
    Sides &s = sides();
    RawTable &raw = s.rawWrites;
    qint64 sqliteNs = 0, postgresNs = 0, rawNs = 0;
    QElapsedTimer timer;
    for (auto _ : state) {
        sqliteNs += withinOne(*s.sqlite, s.nextWrite++);
        const qint64 ours = withinOne(*s.postgres, s.nextWrite++);
        postgresNs += ours;
        const int i = s.nextWrite++;
        timer.start();
        raw.insert(i, i + 1);
        const bool found = raw.has(QStringLiteral("order-%1").arg(i));
        rawNs += timer.nsecsElapsed();
        if (!found)
            state.SkipWithError("the anchor lost a row");
        state.SetIterationTime(double(ours) / 1e9);
    }
    report(state, sqliteNs, postgresNs, rawNs, 0, "us");
}

// A second engine on the same database, as a second server holds it: a commit through the first
// wakes the second through its notification socket; it reads the change log and the document.
// The anchor: INSERT and NOTIFY in one transaction on one connection, LISTEN on another, which
// then reads the row.
void BM_CommitToListener_AcrossTwo(benchmark::State &state)
{
    Sides &s = sides();
    PostgresDocumentEngine other(s.url, plan());
    const int socket = other.changeNotificationSocket();
    other.hasExternalChanges();
    qint64 seen = other.latestSequence();
    PostgresConnection listener(s.url, QStringLiteral("bench"));
    listener.listen(QStringLiteral("bench_raw"));
    RawTable &raw = s.rawWrites;
    qint64 postgresNs = 0, rawNs = 0;
    QElapsedTimer timer;
    for (auto _ : state) {
        const Mutation m = setOrder(kWrites, s.nextWrite++);
        timer.start();
        s.postgres->commit({m}, QString(), {});
        while (!other.hasExternalChanges())
            waitReadable(socket);
        const DocumentEngine::ChangeSet changes = other.changesSince(seen);
        std::optional<StoredDocument> doc;
        other.read([&](DocumentEngine::Reader &reader) { doc = reader.get(m.path); });
        const qint64 ours = timer.nsecsElapsed();
        seen = changes.latest;
        if (!containsPath(changes, m.path) || !doc) {
            state.SkipWithError("the change did not reach the other engine");
            break;
        }
        postgresNs += ours;

        const int i = s.nextWrite++;
        const QString id = QStringLiteral("order-%1").arg(i);
        timer.start();
        raw.connection().transaction([&] {
            raw.insert(i, i + 1);
            raw.connection().exec(QStringLiteral("SELECT pg_notify('bench_raw', $1)"), {id});
        });
        QStringList heard;
        while ((heard = listener.takeNotifications()).isEmpty())
            waitReadable(listener.socket());
        const PostgresResult row = listener.exec(QStringLiteral("SELECT body FROM raw_writes WHERE id = $1"), {heard.front()});
        rawNs += timer.nsecsElapsed();
        if (row.rows() != 1 || heard.front() != id)
            state.SkipWithError("the anchor's listener missed the row");
        state.SetIterationTime(double(ours) / 1e9);
    }
    report(state, 0, postgresNs, rawNs, 0, "us");
}

BENCHMARK(BM_Write)->ArgName("docs_per_commit")->Arg(1)->Arg(500)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CommitToListener_WithinOne)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CommitToListener_AcrossTwo)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Ours, before Google Benchmark sees the rest.
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--million")
            withMillion = true;
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    // Registered here: whether the million runs is known only now.
    benchmark::RegisterBenchmark("BM_Page", BM_Page)->Apply(pages);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
