// The document engine on a real PostgreSQL: the same contract as the embedded engine (the query
// results are compared with it on the same random data), plus what several servers on one
// database need: commits on one document from two connections, change numbers in commit order,
// leased trigger runs and wake-ups by notification.
#include "tests/support/commit_group_contract.h"
#include "tests/support/kept_reads_contract.h"
#include "tests/support/postgres_cluster.h"

#include "cloud/accounts/backend_clock.h"
#include "cloud/back_end_exception.h"
#include "cloud/documents/document_store.h"
#include "cloud/documents/field_value.h"
#include "cloud/documents/local_document_backend.h"
#include "cloud/documents/sqlite_document_engine.h"
#include "cloud/postgres/postgres_connection.h"
#include "cloud/postgres/postgres_document_engine.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <mutex>
#include <poll.h>
#include <random>
#include <set>
#include <thread>

using namespace cloud;
using Op = QueryDefinition::Operator;

namespace {

QString failureOf(const std::function<void()> &work)
{
    try {
        work();
    } catch (const BackEndException &e) {
        return e.code();
    }
    return QStringLiteral("none");
}

Mutation setDoc(const QString &path, MapValue data)
{
    Mutation m;
    m.kind = Mutation::Kind::Set;
    m.path = ResourcePath::document(path);
    m.data = std::move(data);
    return m;
}

Mutation deleteDoc(const QString &path)
{
    Mutation m;
    m.kind = Mutation::Kind::Delete;
    m.path = ResourcePath::document(path);
    return m;
}

Mutation increment(const QString &path)
{
    Mutation m = setDoc(path, MapValue{{QStringLiteral("n"), FieldValue::increment(qint64(1))}});
    m.mergeMask = std::vector<FieldPath>{FieldPath::fromDotted(QStringLiteral("n"))};
    return m;
}

std::optional<StoredDocument> getDoc(DocumentEngine &engine, const QString &path)
{
    std::optional<StoredDocument> doc;
    engine.read([&](DocumentEngine::Reader &reader) { doc = reader.get(ResourcePath::document(path)); });
    return doc;
}

QStringList queryIds(DocumentEngine &engine, const QueryDefinition &definition, const ListRestriction &restriction = {})
{
    const QueryMatcher matcher(definition);
    QStringList ids;
    engine.read([&](DocumentEngine::Reader &reader) {
        for (const StoredDocument &doc : reader.query(matcher, restriction))
            ids << doc.path.lastSegment();
    });
    return ids;
}

// Waits (without a time limit of its own: ctest's ends a hung test) until `fd` is readable.
void waitReadable(int fd)
{
    pollfd p{fd, POLLIN, 0};
    while (::poll(&p, 1, 1000) <= 0) {
    }
}

class PostgresDocumentEngineTest : public ::testing::Test {
protected:
    void TearDown() override { BackendClock::set({}); }
    QString psql(const QString &sql) const
    {
        return testsupport::PostgresCluster::shared().psql(url.section(QStringLiteral("dbname="), 1).section(QLatin1Char(' '), 0, 0), sql);
    }

    QString url = testsupport::PostgresCluster::shared().createDatabase(QStringLiteral("docs"));
};

} // namespace

TEST_F(PostgresDocumentEngineTest, ValuesMetadataAndDescendantsRoundTrip)
{
    static const char kText[] = "nul \0 inside, \xF0\x9F\x98\x80 and 'quotes\"";
    PostgresDocumentEngine engine(url);
    const MapValue fields{
        {QStringLiteral("null"), Value()},
        {QStringLiteral("yes"), true},
        {QStringLiteral("big"), std::numeric_limits<qint64>::min()},
        {QStringLiteral("nan"), std::nan("")},
        {QStringLiteral("inf"), -std::numeric_limits<double>::infinity()},
        {QStringLiteral("at"), Timestamp::fromMicrosecondsSinceEpoch(1234567890123456)},
        {QStringLiteral("text"), QString::fromUtf8(kText, sizeof kText - 1)},
        {QStringLiteral("bytes"), Value::fromBytes(QByteArray("\0\xff\x01", 3))},
        {QStringLiteral("list"), ArrayValue{1, QStringLiteral("two"), ArrayValue{3.5}}},
        {QStringLiteral("map"), MapValue{{QStringLiteral("inner"), MapValue{{QStringLiteral("deep"), 7}}}}},
    };
    // Ids with the characters LIKE would treat as patterns.
    const QString path = QStringLiteral("firms/f%_1/items/a");
    engine.commit({setDoc(path, fields)}, QStringLiteral("ada"), {});
    const std::optional<StoredDocument> doc = getDoc(engine, path);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->fields.size(), fields.size());
    for (const auto &[key, value] : fields)
        EXPECT_TRUE(Value::compare(doc->fields.at(key), value) == 0 || (value.isNaN() && doc->fields.at(key).isNaN())) << key.toStdString();
    EXPECT_EQ(doc->createdBy, QStringLiteral("ada"));
    EXPECT_NE(doc->version, 0);
    EXPECT_EQ(doc->createTime, doc->updateTime);

    engine.commit({increment(path)}, QStringLiteral("bob"), {});
    const std::optional<StoredDocument> again = getDoc(engine, path);
    ASSERT_TRUE(again);
    EXPECT_NE(again->version, doc->version);
    EXPECT_EQ(again->createdBy, QStringLiteral("ada"));
    EXPECT_EQ(again->createTime, doc->createTime);
    EXPECT_LT(doc->updateTime.microsecondsSinceEpoch(), again->updateTime.microsecondsSinceEpoch());

    engine.commit({setDoc(QStringLiteral("firms/f%_1/items/a/notes/n1"), {}), setDoc(QStringLiteral("firms/f%_1/items/b"), {}),
                   setDoc(QStringLiteral("firms/f%_12/items/x"), {}), setDoc(QStringLiteral("firms/f%_1x/items/y"), {})},
                  QStringLiteral("ada"), {});
    std::vector<ResourcePath> under;
    engine.read([&](DocumentEngine::Reader &reader) { under = reader.descendants(ResourcePath::document(QStringLiteral("firms/f%_1"))); });
    QStringList paths;
    for (const ResourcePath &p : under)
        paths << p.toString();
    // By collection, then id, as the embedded engine lists them.
    EXPECT_EQ(paths, (QStringList{QStringLiteral("firms/f%_1/items/a"), QStringLiteral("firms/f%_1/items/b"),
                                  QStringLiteral("firms/f%_1/items/a/notes/n1")}));

    // The administrators' rendering follows the document.
    EXPECT_EQ(psql(QStringLiteral("SELECT data->'map'->'inner'->>'deep' FROM documents WHERE doc_id = 'a'")), QStringLiteral("7"));
    engine.commit({deleteDoc(path)}, QStringLiteral("ada"), {});
    EXPECT_FALSE(getDoc(engine, path));
    EXPECT_EQ(psql(QStringLiteral("SELECT count(*) FROM documents WHERE doc_id = 'a'")), QStringLiteral("0"));
}

namespace {

// Random documents with the kinds of values the application queries on, some fields missing.
std::vector<Mutation> randomDocuments(std::mt19937 &rng, const QString &collection, int count)
{
    const QStringList statuses{QStringLiteral("open"), QStringLiteral("closed"), QStringLiteral("draft")};
    const QStringList tags{QStringLiteral("red"), QStringLiteral("green"), QStringLiteral("blue"), QStringLiteral("")};
    std::vector<Mutation> docs;
    for (int i = 0; i < count; ++i) {
        MapValue fields;
        if (rng() % 8 != 0)
            fields[QStringLiteral("status")] = statuses[int(rng() % statuses.size())];
        if (rng() % 6 != 0) {
            // Integers and doubles that tie and interleave, with negatives and a long string now and then.
            const int n = int(rng() % 40) - 10;
            if (rng() % 3 == 0)
                fields[QStringLiteral("n")] = n + 0.5;
            else if (rng() % 10 == 0)
                fields[QStringLiteral("n")] = QString(QString(300, QLatin1Char('z')) + QString::number(n));
            else
                fields[QStringLiteral("n")] = n;
        }
        if (rng() % 5 != 0)
            fields[QStringLiteral("at")] = Timestamp::fromMicrosecondsSinceEpoch(1700000000000000LL + qint64(rng() % 50) * 1000000);
        ArrayValue list;
        for (int t = int(rng() % 3); t > 0; --t)
            list.push_back(tags[int(rng() % tags.size())]);
        fields[QStringLiteral("tags")] = list;
        fields[QStringLiteral("owner")] = MapValue{{QStringLiteral("id"), int(rng() % 4)}};
        docs.push_back(setDoc(QStringLiteral("%1/d%2").arg(collection).arg(i, 3, 10, QLatin1Char('0')), fields));
    }
    return docs;
}

QueryDefinition randomQuery(std::mt19937 &rng, const QString &collection)
{
    QueryDefinition q;
    q.collection = ResourcePath::collection(collection);
    const auto status = [&] { return Value(QStringList{QStringLiteral("open"), QStringLiteral("closed"), QStringLiteral("draft")}[int(rng() % 3)]); };
    const auto tag = [&] { return Value(QStringList{QStringLiteral("red"), QStringLiteral("green"), QStringLiteral("blue")}[int(rng() % 3)]); };
    const auto field = [](const char *name) { return FieldPath::fromDotted(QString::fromLatin1(name)); };
    switch (rng() % 7) {
    case 0:
        q.filters.push_back({field("status"), Op::Equal, status()});
        break;
    case 1:
        q.filters.push_back({field("status"), Op::In, ArrayValue{status(), status()}});
        break;
    case 2:
        q.filters.push_back({field("tags"), Op::ArrayContains, tag()});
        break;
    case 3:
        q.filters.push_back({field("tags"), Op::ArrayContainsAny, ArrayValue{tag(), tag()}});
        break;
    case 4:
        q.filters.push_back({field("owner.id"), Op::Equal, int(rng() % 4)});
        q.filters.push_back({field("status"), Op::NotEqual, status()});
        break;
    default:
        break;
    }
    // A range, or an order, or both on one field (numbers or timestamps), or the document id.
    const int sort = int(rng() % 4);
    const FieldPath sortField = sort == 0 ? field("n") : sort == 1 ? field("at") : sort == 2 ? FieldPath::documentId() : field("n");
    const bool hasRange = sort != 2 && q.filters.size() < 2 && rng() % 2 == 0;
    if (hasRange) {
        const Value bound = sort == 1 ? Value(Timestamp::fromMicrosecondsSinceEpoch(1700000000000000LL + qint64(rng() % 50) * 1000000))
                                      : Value(int(rng() % 40) - 10);
        const Op ops[] = {Op::LessThan, Op::LessThanOrEqual, Op::GreaterThan, Op::GreaterThanOrEqual};
        q.filters.push_back({sortField, ops[rng() % 4], bound});
    }
    if (hasRange || rng() % 4 != 0)
        q.orderBy.push_back({sortField, rng() % 2 == 0});
    if (rng() % 3 != 0) {
        q.limit = qint64(1 + rng() % 25);
        if (!q.orderBy.empty() && rng() % 4 == 0)
            q.limitType = QueryDefinition::LimitType::Last;
    }
    if (!q.orderBy.empty() && rng() % 3 == 0) {
        const Value at = sort == 2 ? Value(QStringLiteral("d%1").arg(rng() % 120, 3, 10, QLatin1Char('0')))
                         : sort == 1 ? Value(Timestamp::fromMicrosecondsSinceEpoch(1700000000000000LL + qint64(rng() % 50) * 1000000))
                                     : Value(int(rng() % 40) - 10);
        q.startAt = QueryDefinition::Bound{{at}, rng() % 2 == 0};
    }
    return q;
}

// A page the declared pairs of the "planned" collection can serve: equality on the pair's filter
// field, ordered by its sort field, with cursors, ranges and limits from either end; now and then
// a page ordered by document id with cursors on both ends.
QueryDefinition randomPairQuery(std::mt19937 &rng, const QString &collection)
{
    QueryDefinition q;
    q.collection = ResourcePath::collection(collection);
    const auto field = [](const char *name) { return FieldPath::fromDotted(QString::fromLatin1(name)); };
    const auto number = [&]() -> Value { return rng() % 4 == 0 ? Value(int(rng() % 40) - 10 + 0.5) : Value(int(rng() % 40) - 10); };
    const auto time = [&] { return Value(Timestamp::fromMicrosecondsSinceEpoch(1700000000000000LL + qint64(rng() % 50) * 1000000)); };
    const auto id = [&] { return Value(QStringLiteral("d%1").arg(rng() % 120, 3, 10, QLatin1Char('0'))); };
    const int shape = int(rng() % 5);
    const bool byId = shape == 4;
    const bool byTime = shape == 1;
    const FieldPath sortField = byId ? FieldPath::documentId() : byTime ? field("at") : field("n");
    if (shape == 2)
        q.filters.push_back({field("owner.id"), Op::Equal, int(rng() % 4)});
    else
        q.filters.push_back({field("status"), Op::Equal, QStringList{QStringLiteral("open"), QStringLiteral("closed"), QStringLiteral("draft")}[int(rng() % 3)]});
    // Other filters the pair's rows leave to the document or to the other index rows.
    if (rng() % 4 == 0)
        q.filters.push_back({field("tags"), Op::ArrayContains, QStringLiteral("red")});
    if (!byId && rng() % 4 == 0) {
        const Op ops[] = {Op::LessThan, Op::LessThanOrEqual, Op::GreaterThan, Op::GreaterThanOrEqual, Op::In};
        const Op op = ops[rng() % 5];
        const Value bound = op == Op::In ? Value(ArrayValue{byTime ? time() : number(), byTime ? time() : number()}) : byTime ? time() : number();
        q.filters.push_back({sortField, op, bound});
    }
    const bool descending = rng() % 2 == 0;
    q.orderBy.push_back({sortField, descending});
    if (!byId && rng() % 3 == 0)
        q.orderBy.push_back({FieldPath::documentId(), rng() % 2 == 0});
    q.limit = qint64(1 + rng() % 12);
    if (rng() % 3 == 0)
        q.limitType = QueryDefinition::LimitType::Last;
    // Cursors on the sort value alone (ties on both sides) or on the value and the document id.
    const auto cursor = [&]() -> std::optional<QueryDefinition::Bound> {
        if (rng() % 2 == 0)
            return std::nullopt;
        QueryDefinition::Bound bound{{byId ? id() : byTime ? time() : number()}, rng() % 2 == 0};
        if (!byId && rng() % 2 == 0)
            bound.position.push_back(id());
        return bound;
    };
    q.startAt = cursor();
    q.endAt = cursor();
    return q;
}

} // namespace

// The strongest check of the query planner: any query, on data with ties, mixed number types,
// missing fields and cut index keys, gives exactly what the embedded engine gives. One collection
// indexes every field; one has a plan that leaves some out, so those are read without index rows.
TEST_F(PostgresDocumentEngineTest, QueriesGiveExactlyTheEmbeddedEnginesResults)
{
    // "at" has rows only as the sort field of a pair.
    IndexPlan plan({IndexPlan::Collection{QStringLiteral("planned"), {QStringLiteral("status"), QStringLiteral("n")},
                                          {{QStringLiteral("status"), QStringLiteral("n")},
                                           {QStringLiteral("status"), QStringLiteral("at")},
                                           {QStringLiteral("owner.id"), QStringLiteral("n")}}}});
    PostgresDocumentEngine postgres(url, plan);
    QTemporaryDir dir;
    SqliteDocumentEngine sqlite(dir.filePath(QStringLiteral("docs.db")), {}, plan);
    std::mt19937 rng(49);
    for (const QString &collection : {QStringLiteral("firms/f1/items"), QStringLiteral("firms/f1/planned")}) {
        std::vector<Mutation> docs = randomDocuments(rng, collection, 120);
        postgres.commit(docs, QStringLiteral("ada"), {});
        sqlite.commit(docs, QStringLiteral("ada"), {});
        // Rewrite and delete some, so index rows of old values must be gone.
        std::vector<Mutation> changes = randomDocuments(rng, collection, 30);
        for (int i = 0; i < 10; ++i)
            changes.push_back(deleteDoc(QStringLiteral("%1/d%2").arg(collection).arg(40 + i, 3, 10, QLatin1Char('0'))));
        postgres.commit(changes, QStringLiteral("ada"), {});
        sqlite.commit(changes, QStringLiteral("ada"), {});
    }
    int nonEmpty = 0;
    int valid = 0;
    for (int i = 0; i < 400; ++i) {
        const QString collection = i % 2 == 0 ? QStringLiteral("firms/f1/items") : QStringLiteral("firms/f1/planned");
        const QueryDefinition q = randomQuery(rng, collection);
        if (failureOf([&] { QueryMatcher check(q); }) != QStringLiteral("none"))
            continue; // a combination the API refuses anyway
        ++valid;
        const QStringList expected = queryIds(sqlite, q);
        nonEmpty += expected.isEmpty() ? 0 : 1;
        EXPECT_EQ(queryIds(postgres, q), expected) << "query " << i;
    }
    EXPECT_GT(valid, 300);
    EXPECT_GT(nonEmpty, 200);

    // Pages read from the pairs' rows.
    int pairValid = 0;
    int pairNonEmpty = 0;
    for (int i = 0; i < 300; ++i) {
        const QueryDefinition q = randomPairQuery(rng, QStringLiteral("firms/f1/planned"));
        if (failureOf([&] { QueryMatcher check(q); }) != QStringLiteral("none"))
            continue;
        ++pairValid;
        const QStringList expected = queryIds(sqlite, q);
        pairNonEmpty += expected.isEmpty() ? 0 : 1;
        EXPECT_EQ(queryIds(postgres, q), expected) << "pair query " << i;
    }
    EXPECT_GT(pairValid, 250);
    EXPECT_GT(pairNonEmpty, 150);

    // A restriction's predicate applies before the limit; its hint narrows, never changes.
    QueryDefinition page;
    page.collection = ResourcePath::collection(QStringLiteral("firms/f1/items"));
    page.orderBy.push_back({FieldPath::fromDotted(QStringLiteral("at")), false});
    page.limit = 5;
    ListRestriction restriction;
    restriction.predicate = [](const StoredDocument &doc) {
        const auto it = doc.fields.find(QStringLiteral("status"));
        return it != doc.fields.end() && it->second.toString() == QStringLiteral("draft");
    };
    restriction.anyOf.push_back(IndexHint::equals(QStringLiteral("status"), QStringLiteral("draft")));
    EXPECT_EQ(queryIds(postgres, page, restriction), queryIds(sqlite, page, restriction));
    EXPECT_EQ(queryIds(postgres, page, restriction).size(), 5);
}

TEST_F(PostgresDocumentEngineTest, ARefusedCommitLeavesNothingBehind)
{
    PostgresDocumentEngine engine(url, IndexPlan(), QStringLiteral("a"));
    engine.commit({setDoc(QStringLiteral("c/keep"), {{QStringLiteral("v"), 1}})}, QStringLiteral("ada"), {});
    const qint64 sequence = engine.latestSequence();
    const auto refuse = [](DocumentEngine::CommitView &view) {
        // The guard sees the store before and after the commit.
        EXPECT_EQ(view.before().get(ResourcePath::document(QStringLiteral("c/keep")))->fields.at(QStringLiteral("v")).toInteger(), 1);
        EXPECT_FALSE(view.after(ResourcePath::document(QStringLiteral("c/keep"))));
        EXPECT_TRUE(view.after(ResourcePath::document(QStringLiteral("c/new"))));
        DocumentEngine::OutboxEntry entry;
        entry.trigger = QStringLiteral("t");
        entry.path = ResourcePath::document(QStringLiteral("c/new"));
        view.enqueue(entry);
        throw BackEndException(QStringLiteral("documents"), QStringLiteral("permission-denied"), QStringLiteral("no"));
    };
    EXPECT_EQ(failureOf([&] {
                  engine.commit({deleteDoc(QStringLiteral("c/keep")), setDoc(QStringLiteral("c/new"), {}), increment(QStringLiteral("c/n"))},
                                QStringLiteral("ada"), refuse, QStringLiteral("k1"));
              }),
              QStringLiteral("permission-denied"));
    EXPECT_TRUE(getDoc(engine, QStringLiteral("c/keep")));
    EXPECT_FALSE(getDoc(engine, QStringLiteral("c/new")));
    EXPECT_FALSE(getDoc(engine, QStringLiteral("c/n")));
    EXPECT_TRUE(engine.pendingWork().empty());
    EXPECT_EQ(engine.latestSequence(), sequence);
    // The refused id was not recorded: the same commit may still land.
    EXPECT_TRUE(engine.commit({setDoc(QStringLiteral("c/new"), {})}, QStringLiteral("ada"), {}, QStringLiteral("k1")).applied);

    // A Verify that finds another version fails at once, and so does an update of a missing document.
    Mutation verify;
    verify.kind = Mutation::Kind::Verify;
    verify.path = ResourcePath::document(QStringLiteral("c/keep"));
    verify.expectedVersion = getDoc(engine, QStringLiteral("c/keep"))->version + 1;
    EXPECT_EQ(failureOf([&] { engine.commit({verify, setDoc(QStringLiteral("c/other"), {})}, QStringLiteral("ada"), {}); }), QStringLiteral("aborted"));
    Mutation update;
    update.kind = Mutation::Kind::Update;
    update.path = ResourcePath::document(QStringLiteral("c/missing"));
    update.updates.emplace_back(FieldPath::fromDotted(QStringLiteral("v")), 1);
    EXPECT_EQ(failureOf([&] { engine.commit({setDoc(QStringLiteral("c/other"), {}), update}, QStringLiteral("ada"), {}); }), QStringLiteral("not-found"));
    EXPECT_FALSE(getDoc(engine, QStringLiteral("c/other")));
}

TEST_F(PostgresDocumentEngineTest, ACommitIdLandsOnceAndASettledIdNever)
{
    PostgresDocumentEngine first(url);
    PostgresDocumentEngine second(url);
    const std::vector<Mutation> bump{increment(QStringLiteral("c/counter"))};
    EXPECT_TRUE(first.commit(bump, QStringLiteral("ada"), {}, QStringLiteral("k1")).applied);
    // Another server, and another account with the same id.
    EXPECT_FALSE(second.commit(bump, QStringLiteral("ada"), {}, QStringLiteral("k1")).applied);
    EXPECT_TRUE(second.commit(bump, QStringLiteral("bob"), {}, QStringLiteral("k1")).applied);
    EXPECT_EQ(getDoc(first, QStringLiteral("c/counter"))->fields.at(QStringLiteral("n")).toInteger(), 2);

    EXPECT_TRUE(second.settleCommit(QStringLiteral("ada"), QStringLiteral("k1")));
    EXPECT_FALSE(second.settleCommit(QStringLiteral("ada"), QStringLiteral("k2")));
    EXPECT_EQ(failureOf([&] { first.commit(bump, QStringLiteral("ada"), {}, QStringLiteral("k2")); }), QStringLiteral("failed-precondition"));
    EXPECT_FALSE(first.settleCommit(QStringLiteral("ada"), QStringLiteral("k2")));
    EXPECT_EQ(getDoc(first, QStringLiteral("c/counter"))->fields.at(QStringLiteral("n")).toInteger(), 2);
}

// Several connections write one document and create one document at once: every increment lands,
// and the creator is whoever came first.
TEST_F(PostgresDocumentEngineTest, ConcurrentCommitsOnOneDocumentLoseNothing)
{
    constexpr int kThreads = 4;
    constexpr int kRounds = 25;
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            PostgresDocumentEngine engine(url);
            for (int i = 0; i < kRounds; ++i) {
                try {
                    engine.commit({increment(QStringLiteral("c/counter")), increment(QStringLiteral("c/n%1").arg(i))},
                                  QStringLiteral("u%1").arg(t), {});
                } catch (const BackEndException &) {
                    ++failures;
                }
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
    PostgresDocumentEngine engine(url);
    EXPECT_EQ(getDoc(engine, QStringLiteral("c/counter"))->fields.at(QStringLiteral("n")).toInteger(), kThreads * kRounds);
    for (int i = 0; i < kRounds; ++i)
        EXPECT_EQ(getDoc(engine, QStringLiteral("c/n%1").arg(i))->fields.at(QStringLiteral("n")).toInteger(), kThreads);
}

// A listener that only ever asks for changes after the last number it saw must meet every
// write: numbers are handed out in commit order, never to a commit that lands after a higher one.
TEST_F(PostgresDocumentEngineTest, AFollowerOfTheChangeLogMissesNoCommit)
{
    constexpr int kThreads = 4;
    constexpr int kCommits = 40;
    PostgresDocumentEngine follower(url);
    qint64 last = follower.latestSequence();
    std::atomic<int> running{kThreads};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            PostgresDocumentEngine engine(url);
            for (int i = 0; i < kCommits; ++i) {
                // Two documents per commit, one of them shared by every writer.
                engine.commit({setDoc(QStringLiteral("c/w%1-%2").arg(t).arg(i), {}), increment(QStringLiteral("c/shared"))},
                              QStringLiteral("ada"), {});
            }
            --running;
        });
    }
    std::set<QString> seen;
    int shared = 0;
    const auto follow = [&] {
        const DocumentEngine::ChangeSet changes = follower.changesSince(last);
        ASSERT_TRUE(changes.complete);
        for (const ResourcePath &path : changes.paths) {
            if (path.lastSegment() == QStringLiteral("shared"))
                ++shared;
            else
                EXPECT_TRUE(seen.insert(path.lastSegment()).second) << path.toString().toStdString();
        }
        last = changes.latest;
    };
    while (running.load() > 0)
        follow();
    for (std::thread &thread : threads)
        thread.join();
    follow();
    EXPECT_EQ(seen.size(), size_t(kThreads * kCommits));
    EXPECT_EQ(shared, kThreads * kCommits);
    EXPECT_EQ(last, follower.latestSequence());
}

// The back end's own handle hands over the written documents with the log, as of its latest
// number: what the rollups' rebuild then need not read one by one.
TEST_F(PostgresDocumentEngineTest, TheStoresChangeLogBringsEachWrittenDocumentAsItStandsOrNone)
{
    auto backend = std::make_shared<LocalDocumentBackend>(std::make_unique<PostgresDocumentEngine>(url), nullptr);
    const DocumentStore store(backend);
    DocumentEngine &engine = backend->engine();
    const qint64 before = engine.latestSequence();
    engine.commit({setDoc(QStringLiteral("c/a"), {{QStringLiteral("n"), qint64(1)}}), setDoc(QStringLiteral("c/b"), {{QStringLiteral("n"), qint64(2)}})},
                  QStringLiteral("ada"), {});
    engine.commit({setDoc(QStringLiteral("c/a"), {{QStringLiteral("n"), qint64(3)}})}, QStringLiteral("ada"), {});
    engine.commit({deleteDoc(QStringLiteral("c/b"))}, QStringLiteral("ada"), {});

    const std::optional<DocumentStore::ChangeLog> changes = store.changesSince(before);
    ASSERT_TRUE(changes);
    EXPECT_EQ(changes->latest, engine.latestSequence());
    ASSERT_EQ(changes->paths.size(), 4u);
    ASSERT_EQ(changes->documents.size(), changes->paths.size());
    for (size_t i = 0; i < changes->paths.size(); ++i) {
        SCOPED_TRACE(changes->paths[i].toString().toStdString());
        if (changes->paths[i] == ResourcePath::document(QStringLiteral("c/a")))
            EXPECT_EQ(changes->documents[i], std::optional<MapValue>(MapValue{{QStringLiteral("n"), qint64(3)}}));
        else
            EXPECT_FALSE(changes->documents[i]);
    }
}

TEST_F(PostgresDocumentEngineTest, ALogPrunedPastTheAskedNumberSaysItIsIncomplete)
{
    PostgresDocumentEngine engine(url);
    engine.commit({setDoc(QStringLiteral("c/a"), {})}, QStringLiteral("ada"), {});
    engine.commit({setDoc(QStringLiteral("c/b"), {})}, QStringLiteral("ada"), {});
    const qint64 latest = engine.latestSequence();
    EXPECT_TRUE(engine.changesSince(0).complete);
    EXPECT_EQ(engine.changesSince(latest).paths.size(), 0u);
    EXPECT_EQ(engine.changesSince(latest).latest, latest);
    psql(QStringLiteral("DELETE FROM change_log WHERE seq = %1").arg(latest - 1));
    EXPECT_FALSE(engine.changesSince(latest - 2).complete);
    EXPECT_EQ(engine.changesSince(latest - 2).latest, latest);
    EXPECT_TRUE(engine.changesSince(latest - 1).complete);
}

namespace {

DocumentEngine::CommitGuard enqueueing(const QString &trigger)
{
    return [trigger](DocumentEngine::CommitView &view) {
        for (const DocumentEngine::PendingWrite &write : view.writes()) {
            DocumentEngine::OutboxEntry entry;
            entry.trigger = trigger;
            entry.path = write.path;
            entry.after = write.after ? write.after->fields : MapValue{};
            entry.createdBy = QStringLiteral("ada");
            entry.writtenBy = QStringLiteral("ada");
            view.enqueue(entry);
        }
    };
}

} // namespace

// A group of commits in one transaction, as the server's writer hands them over, read back by
// another handle on the database.
TEST_F(PostgresDocumentEngineTest, AGroupAppliesEachCommitAloneInOrder)
{
    testsupport::expectAGroupAppliesEachCommitAloneInOrder([this] { return std::make_unique<PostgresDocumentEngine>(url); });
}

// A row the database itself refuses (here a constraint the test adds) fails only its own commit:
// the group's others, decided before or after it, still land, each once.
TEST_F(PostgresDocumentEngineTest, ARowTheDatabaseRefusesFailsOnlyItsOwnCommitOfTheGroup)
{
    PostgresDocumentEngine engine(url);
    engine.commit({increment(QStringLiteral("c/total"))}, QStringLiteral("ada"), {});
    PostgresConnection(url, QStringLiteral("documents")).exec(QStringLiteral("ALTER TABLE documents ADD CONSTRAINT refused CHECK (doc_id <> 'refused')"));
    const qint64 before = engine.latestSequence();
    const std::vector<DocumentEngine::CommitRequest> group{
        {{increment(QStringLiteral("c/total")), increment(QStringLiteral("c/a"))}, QStringLiteral("ada"), {}, QStringLiteral("g1")},
        {{increment(QStringLiteral("c/total")), increment(QStringLiteral("c/refused"))}, QStringLiteral("ada"), {}, QStringLiteral("g2")},
        {{increment(QStringLiteral("c/total")), increment(QStringLiteral("c/b"))}, QStringLiteral("ada"), {}, QStringLiteral("g3")},
    };
    const std::vector<DocumentEngine::CommitOutcome> outcomes = engine.commitGroup(group);
    ASSERT_EQ(outcomes.size(), 3u);
    EXPECT_FALSE(outcomes[0].failure);
    EXPECT_TRUE(outcomes[1].failure);
    EXPECT_FALSE(outcomes[2].failure);
    EXPECT_EQ(getDoc(engine, QStringLiteral("c/total"))->fields.at(QStringLiteral("n")).toInteger(), 3);
    EXPECT_TRUE(getDoc(engine, QStringLiteral("c/a")));
    EXPECT_FALSE(getDoc(engine, QStringLiteral("c/refused")));
    EXPECT_TRUE(getDoc(engine, QStringLiteral("c/b")));
    EXPECT_TRUE(engine.settleCommit(QStringLiteral("ada"), QStringLiteral("g1")));
    EXPECT_FALSE(engine.settleCommit(QStringLiteral("ada"), QStringLiteral("g2")));
    EXPECT_TRUE(engine.settleCommit(QStringLiteral("ada"), QStringLiteral("g3")));
    EXPECT_EQ(engine.changesSince(before).paths.size(), 4u);
}

// Groups from several servers on overlapping documents at once, each group's documents in
// another order: none deadlocks on the change counter, every increment lands once.
TEST_F(PostgresDocumentEngineTest, GroupsFromSeveralServersAtOnceLoseNothing)
{
    constexpr int kServers = 4;
    constexpr int kRounds = 10;
    constexpr int kDocuments = 5;
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kServers; ++t) {
        threads.emplace_back([&, t] {
            PostgresDocumentEngine engine(url);
            for (int round = 0; round < kRounds; ++round) {
                std::vector<DocumentEngine::CommitRequest> group;
                for (int d = 0; d < kDocuments; ++d) {
                    const int doc = (t % 2 == 0) ? d : kDocuments - 1 - d;
                    group.push_back({{increment(QStringLiteral("c/d%1").arg(doc)), increment(QStringLiteral("c/total"))},
                                     QStringLiteral("u%1").arg(t), {}, QStringLiteral("r%1-%2").arg(round).arg(d)});
                }
                for (const DocumentEngine::CommitOutcome &outcome : engine.commitGroup(group))
                    failures += outcome.failure ? 1 : 0;
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
    PostgresDocumentEngine engine(url);
    EXPECT_EQ(getDoc(engine, QStringLiteral("c/total"))->fields.at(QStringLiteral("n")).toInteger(), kServers * kRounds * kDocuments);
    for (int d = 0; d < kDocuments; ++d)
        EXPECT_EQ(getDoc(engine, QStringLiteral("c/d%1").arg(d))->fields.at(QStringLiteral("n")).toInteger(), kServers * kRounds);
    EXPECT_EQ(engine.changesSince(0).paths.size(), size_t(2 * kServers * kRounds * kDocuments));
}

// A trigger run belongs to the server that committed it while its lease lasts; when that server
// stops renewing (it died), the next server to look takes it over, and only one of them does.
TEST_F(PostgresDocumentEngineTest, AnOutboxEntryIsHeldByOneServerUntilItsLeaseRunsOut)
{
    qint64 now = 1'000'000'000;
    BackendClock::set([&] { return now; });
    PostgresDocumentEngine a(url, IndexPlan(), QStringLiteral("server-a"));
    PostgresDocumentEngine b(url, IndexPlan(), QStringLiteral("server-b"));
    const DocumentEngine::CommitResult result = a.commit({setDoc(QStringLiteral("c/x"), {{QStringLiteral("v"), 1}})}, QStringLiteral("ada"),
                                                         enqueueing(QStringLiteral("onX")));
    ASSERT_EQ(result.outbox.size(), 1u);
    const qint64 id = result.outbox.front().id;
    EXPECT_TRUE(b.pendingWork().empty());
    now += PostgresDocumentEngine::kLeaseMs - 1;
    // The holder looking again renews its lease.
    ASSERT_EQ(a.pendingWork().size(), 1u);
    now += PostgresDocumentEngine::kLeaseMs - 1;
    EXPECT_TRUE(b.pendingWork().empty());
    a.postponeWork(id);

    now += 2;
    const std::vector<DocumentEngine::OutboxEntry> taken = b.pendingWork();
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken.front().id, id);
    EXPECT_EQ(taken.front().trigger, QStringLiteral("onX"));
    EXPECT_EQ(taken.front().path.toString(), QStringLiteral("c/x"));
    EXPECT_EQ(taken.front().after.at(QStringLiteral("v")).toInteger(), 1);
    EXPECT_EQ(taken.front().attempts, 1);
    EXPECT_TRUE(a.pendingWork().empty());
    b.finishWork({id});
    now += 10 * PostgresDocumentEngine::kLeaseMs;
    EXPECT_TRUE(a.pendingWork().empty());
    EXPECT_TRUE(b.pendingWork().empty());

    // A burst's runs leave together; an id already gone or never there is no error.
    std::vector<qint64> burst;
    for (int i = 0; i < 3; ++i) {
        const DocumentEngine::CommitResult written = a.commit({setDoc(QStringLiteral("c/y%1").arg(i), {{QStringLiteral("v"), i}})},
                                                              QStringLiteral("ada"), enqueueing(QStringLiteral("onX")));
        burst.push_back(written.outbox.front().id);
    }
    ASSERT_EQ(a.pendingWork().size(), 3u);
    a.finishWork({burst[0], burst[2], id});
    const std::vector<DocumentEngine::OutboxEntry> left = a.pendingWork();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left.front().id, burst[1]);
}

TEST_F(PostgresDocumentEngineTest, ServersAskingAtOnceClaimEachUnheldEntryOnce)
{
    qint64 now = 1'000'000'000;
    BackendClock::set([&] { return now; });
    {
        PostgresDocumentEngine writer(url, IndexPlan(), QStringLiteral("dead"));
        std::vector<Mutation> docs;
        for (int i = 0; i < 200; ++i)
            docs.push_back(setDoc(QStringLiteral("c/d%1").arg(i), {}));
        writer.commit(docs, QStringLiteral("ada"), enqueueing(QStringLiteral("t")));
    }
    now += PostgresDocumentEngine::kLeaseMs + 1;
    constexpr int kServers = 4;
    std::vector<std::vector<qint64>> claimed(kServers);
    std::vector<std::thread> threads;
    for (int s = 0; s < kServers; ++s) {
        threads.emplace_back([&, s] {
            PostgresDocumentEngine engine(url, IndexPlan(), QStringLiteral("server-%1").arg(s));
            for (const DocumentEngine::OutboxEntry &entry : engine.pendingWork())
                claimed[size_t(s)].push_back(entry.id);
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    std::multiset<qint64> all;
    for (const auto &ids : claimed)
        all.insert(ids.begin(), ids.end());
    EXPECT_EQ(all.size(), 200u);
    EXPECT_EQ(std::set<qint64>(all.begin(), all.end()).size(), 200u);
}

TEST_F(PostgresDocumentEngineTest, AnotherConnectionsCommitIsHeardByNotification)
{
    PostgresDocumentEngine listener(url);
    PostgresDocumentEngine writer(url);
    const int socket = listener.changeNotificationSocket();
    ASSERT_GE(socket, 0);
    EXPECT_FALSE(listener.hasExternalChanges());

    // Its own commit is no news to it, even once the notification is in.
    listener.commit({setDoc(QStringLiteral("c/own"), {})}, QStringLiteral("ada"), {});
    waitReadable(socket);
    EXPECT_FALSE(listener.hasExternalChanges());

    writer.commit({setDoc(QStringLiteral("c/other"), {})}, QStringLiteral("ada"), {});
    waitReadable(socket);
    EXPECT_TRUE(listener.hasExternalChanges());
    EXPECT_FALSE(listener.hasExternalChanges());
}

// A handle that reads the change log without following the feed (a trigger run's store, reading
// the number its rollups are current at) must hold no listening session: nobody would take its
// notifications, which fill its socket until the database's session blocks writing them and the
// notification queue can no longer shrink. Only a follower that asks for news listens.
TEST_F(PostgresDocumentEngineTest, OnlyAFollowerOfTheFeedListens)
{
    const auto listening = [&] {
        return psql(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() AND query LIKE 'LISTEN%'")).toInt();
    };
    PostgresDocumentEngine writer(url);
    PostgresDocumentEngine reader(url);
    writer.commit({setDoc(QStringLiteral("c/a"), {})}, QStringLiteral("ada"), {});
    const qint64 latest = reader.latestSequence();
    writer.commit({setDoc(QStringLiteral("c/b"), {})}, QStringLiteral("ada"), {});
    const DocumentEngine::ChangeSet changes = reader.changesSince(latest);
    ASSERT_EQ(changes.paths.size(), size_t(1));
    EXPECT_EQ(changes.paths.front().lastSegment(), QStringLiteral("b"));
    EXPECT_EQ(listening(), 0);

    // The follower hears of what it asked about from its first question on.
    PostgresDocumentEngine follower(url);
    EXPECT_TRUE(follower.hasExternalChanges());
    const qint64 from = follower.latestSequence();
    EXPECT_EQ(listening(), 1);
    writer.commit({setDoc(QStringLiteral("c/c"), {})}, QStringLiteral("ada"), {});
    waitReadable(follower.changeNotificationSocket());
    EXPECT_TRUE(follower.hasExternalChanges());
    EXPECT_EQ(follower.changesSince(from).paths.size(), size_t(1));
}

// The database's statistics lag behind its tables: a collection that was nearly empty when they
// were taken is thought nearly empty long after. Rewriting a document's indexed field must still
// find the rows it replaces by their key, not walk every index row of the collection (which the
// writer did for each write, slower as the collection grew, once the statistics were taken).
TEST_F(PostgresDocumentEngineTest, AChangedFieldReadsOnlyItsOwnIndexRowsWhateverTheStatisticsSay)
{
    const auto fieldsOf = [](const QString &status) {
        return MapValue{{QStringLiteral("status"), Value(status)}, {QStringLiteral("owner"), Value(status + QStringLiteral("-o"))},
                        {QStringLiteral("tag"), Value(status + QStringLiteral("-t"))}};
    };
    const auto commitMany = [&](PostgresDocumentEngine &engine, const QString &collection, int count) {
        for (int from = 0; from < count; from += 500) {
            std::vector<Mutation> docs;
            for (int i = from; i < std::min(count, from + 500); ++i)
                docs.push_back(setDoc(QStringLiteral("%1/d%2").arg(collection).arg(i), fieldsOf(QStringLiteral("s%1").arg(i))));
            engine.commit(docs, QStringLiteral("ada"), {});
        }
    };
    // Counted by the database once a session has ended: the engine is closed before each look.
    const auto indexTuplesRead = [&] {
        while (psql(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() AND pid <> pg_backend_pid()")) != QLatin1String("0")) {
        }
        return psql(QStringLiteral("SELECT idx_tup_read FROM pg_stat_user_indexes WHERE indexrelname = 'document_index_pkey'")).toLongLong();
    };
    {
        PostgresDocumentEngine engine(url, IndexPlan());
        commitMany(engine, QStringLiteral("firms/f1/other"), 2000);
        // The collection exists, with no rows when the statistics are taken.
        commitMany(engine, QStringLiteral("firms/f1/items"), 1);
        engine.commit({deleteDoc(QStringLiteral("firms/f1/items/d0"))}, QStringLiteral("ada"), {});
    }
    psql(QStringLiteral("ALTER TABLE document_index SET (autovacuum_enabled = false); ALTER TABLE documents SET (autovacuum_enabled = false);"
                        " ANALYZE documents; ANALYZE document_index"));
    {
        PostgresDocumentEngine engine(url, IndexPlan());
        commitMany(engine, QStringLiteral("firms/f1/items"), 2000);
    }
    const qint64 before = indexTuplesRead();
    {
        PostgresDocumentEngine engine(url, IndexPlan());
        engine.commit({setDoc(QStringLiteral("firms/f1/items/d1000"), fieldsOf(QStringLiteral("changed")))}, QStringLiteral("ada"), {});
    }
    const qint64 read = indexTuplesRead() - before;
    // The replaced row is gone and the new one found.
    PostgresDocumentEngine engine(url, IndexPlan());
    for (const auto &[status, expected] : {std::pair{"s1000", QStringList()}, std::pair{"changed", QStringList{QStringLiteral("d1000")}}}) {
        QueryDefinition q;
        q.collection = ResourcePath::collection(QStringLiteral("firms/f1/items"));
        q.filters.push_back({FieldPath::fromDotted(QStringLiteral("status")), Op::Equal, Value(QString::fromLatin1(status))});
        EXPECT_EQ(queryIds(engine, q), expected) << status;
    }
    EXPECT_LT(read, 100);
}

TEST_F(PostgresDocumentEngineTest, ANewerLayoutIsRefusedAndAnInterruptedEngineReadsNoMore)
{
    {
        PostgresDocumentEngine engine(url);
        engine.commit({setDoc(QStringLiteral("c/a"), {})}, QStringLiteral("ada"), {});
        engine.interrupt();
        EXPECT_EQ(failureOf([&] { getDoc(engine, QStringLiteral("c/a")); }), QStringLiteral("deadline-exceeded"));
    }
    psql(QStringLiteral("UPDATE korvaline_schema SET version = version + 1 WHERE component = 'documents'"));
    EXPECT_EQ(failureOf([&] { PostgresDocumentEngine engine(url); }), QStringLiteral("failed-precondition"));
}

// A database the earlier version laid out: its change log named documents by path only. It opens
// under this version, keeps its documents, and its old entries still come with their documents.
TEST_F(PostgresDocumentEngineTest, AStoreLaidOutTheEarlierWayOpensAndItsOldChangesStillComeWithTheirDocuments)
{
    {
        PostgresDocumentEngine engine(url);
        engine.commit({setDoc(QStringLiteral("c/a"), {{QStringLiteral("n"), 1}}), setDoc(QStringLiteral("c/gone"), {})}, QStringLiteral("ada"), {});
        engine.commit({deleteDoc(QStringLiteral("c/gone"))}, QStringLiteral("ada"), {});
    }
    psql(QStringLiteral("ALTER TABLE change_log DROP COLUMN coll, DROP COLUMN doc_id;"
                        " UPDATE korvaline_schema SET version = 1 WHERE component = 'documents'"));

    PostgresDocumentEngine engine(url);
    EXPECT_EQ(psql(QStringLiteral("SELECT version FROM korvaline_schema WHERE component = 'documents'")), QStringLiteral("2"));
    ASSERT_TRUE(getDoc(engine, QStringLiteral("c/a")).has_value());
    engine.commit({setDoc(QStringLiteral("c/b"), {{QStringLiteral("n"), 2}})}, QStringLiteral("ada"), {});

    const DocumentEngine::ChangeSet changes = engine.changesSince(0);
    ASSERT_TRUE(changes.complete);
    QStringList paths;
    for (const ResourcePath &path : changes.paths)
        paths << path.toString();
    EXPECT_EQ(paths, (QStringList{QStringLiteral("c/a"), QStringLiteral("c/gone"), QStringLiteral("c/gone"), QStringLiteral("c/b")}));
    ASSERT_EQ(changes.documents.size(), changes.paths.size());
    // Each as it stands now, the same as a read gives.
    for (size_t i = 0; i < changes.paths.size(); ++i) {
        const std::optional<StoredDocument> read = getDoc(engine, paths[qsizetype(i)]);
        ASSERT_EQ(changes.documents[i].has_value(), read.has_value()) << paths[qsizetype(i)].toStdString();
        if (read) {
            EXPECT_EQ(changes.documents[i]->fields, read->fields);
            EXPECT_EQ(changes.documents[i]->version, read->version);
            EXPECT_EQ(changes.documents[i]->updateTime, read->updateTime);
        }
    }
    EXPECT_EQ(changes.documents.back()->fields.at(QStringLiteral("n")), Value(qint64(2)));
}

// Grants as a list of member ids, each element with a pair row of its own: a member's page (its
// own records and those granted to it, newest first) read through the hints' pairs is exactly the
// filtered collection's answer on both engines, as elements come and go, a record leaves the list
// by its field turning into something else, and a store written before the pairs were declared
// is opened with them.
TEST_F(PostgresDocumentEngineTest, AMembersPageFromTheGrantPairsIsTheFilteredAnswerAsElementsComeAndGo)
{
    using Pair = IndexPlan::Pair;
    const QStringList fields{QStringLiteral("owner"), QStringLiteral("grants"), QStringLiteral("date")};
    const IndexPlan before({IndexPlan::Collection{QStringLiteral("offers"), fields, {{QStringLiteral("owner"), QStringLiteral("date")}}}});
    const IndexPlan plan({IndexPlan::Collection{QStringLiteral("offers"), fields,
                                                {Pair{QStringLiteral("owner"), QStringLiteral("date"), Pair::Match::Equals},
                                                 Pair{QStringLiteral("grants"), QStringLiteral("date"), Pair::Match::ArrayContains}}}});
    const QString collection = QStringLiteral("firms/f1/offers");
    const QStringList members{QStringLiteral("u0"), QStringLiteral("u1"), QStringLiteral("u2"), QStringLiteral("u3")};
    const auto date = [](int day) { return Value(Timestamp::fromMicrosecondsSinceEpoch(1700000000000000LL + qint64(day) * 86400000000LL)); };
    const auto path = [&](int i) { return QStringLiteral("%1/o%2").arg(collection).arg(i, 3, 10, QLatin1Char('0')); };

    std::mt19937 rng(50);
    std::vector<Mutation> docs;
    for (int i = 0; i < 160; ++i) {
        MapValue f{{QStringLiteral("owner"), members[int(rng() % 4)]}};
        // Few dates, so pages end inside ties; a record without one is in no list ordered by it.
        if (i % 23 != 0)
            f[QStringLiteral("date")] = date(int(rng() % 12));
        ArrayValue grants;
        for (int g = int(rng() % 4); g > 0; --g)
            grants.push_back(members[int(rng() % 4)]); // repeats too
        if (i % 17 == 0)
            f[QStringLiteral("grants")] = members[int(rng() % 4)]; // not a list: grants nothing
        else if (i % 19 != 0)
            f[QStringLiteral("grants")] = grants;
        docs.push_back(setDoc(path(i), f));
    }

    QTemporaryDir dir;
    const QString sqliteFile = dir.filePath(QStringLiteral("docs.db"));
    // The answer to compare with: every field indexed, no pairs, the predicate applied here.
    SqliteDocumentEngine oracle(dir.filePath(QStringLiteral("oracle.db")), {}, IndexPlan(std::vector<IndexPlan::Collection>{}));
    oracle.commit(docs, QStringLiteral("ada"), {});
    {
        PostgresDocumentEngine postgres(url, before);
        SqliteDocumentEngine sqlite(sqliteFile, {}, before);
        postgres.commit(docs, QStringLiteral("ada"), {});
        sqlite.commit(docs, QStringLiteral("ada"), {});
    }
    PostgresDocumentEngine postgres(url, plan);
    SqliteDocumentEngine sqlite(sqliteFile, {}, plan);

    const auto sharedWith = [](const StoredDocument &doc, const QString &uid) {
        const auto owner = doc.fields.find(QStringLiteral("owner"));
        if (owner != doc.fields.end() && owner->second.isString() && owner->second.toString() == uid)
            return true;
        const auto grants = doc.fields.find(QStringLiteral("grants"));
        if (grants == doc.fields.end() || !grants->second.isArray())
            return false;
        const ArrayValue &list = grants->second.toArray();
        return std::any_of(list.begin(), list.end(), [&](const Value &v) { return v.isString() && v.toString() == uid; });
    };
    const auto check = [&](const char *stage) {
        struct Shape {
            qint64 limit;
            bool descending;
            bool last;
        };
        for (const QString &uid : members) {
            for (const Shape shape : {Shape{1, true, false}, Shape{7, true, false}, Shape{50, true, false}, Shape{9, false, false}, Shape{6, true, true}}) {
                QueryDefinition page;
                page.collection = ResourcePath::collection(collection);
                page.orderBy.push_back({FieldPath::fromDotted(QStringLiteral("date")), shape.descending});
                QueryDefinition whole = page;
                page.limit = shape.limit;
                if (shape.last)
                    page.limitType = QueryDefinition::LimitType::Last;
                QStringList expected;
                oracle.read([&](DocumentEngine::Reader &reader) {
                    for (const StoredDocument &doc : reader.query(QueryMatcher(whole), {})) {
                        if (sharedWith(doc, uid))
                            expected << doc.path.lastSegment();
                    }
                });
                expected = shape.last ? expected.mid(std::max<qsizetype>(0, expected.size() - shape.limit)) : expected.mid(0, shape.limit);
                const ListRestriction restriction{[&sharedWith, uid](const StoredDocument &doc) { return sharedWith(doc, uid); },
                                                  {IndexHint::equals(QStringLiteral("owner"), uid),
                                                   IndexHint::arrayContains(QStringLiteral("grants"), uid)}};
                EXPECT_EQ(queryIds(postgres, page, restriction), expected) << stage << " postgres " << uid.toStdString() << " " << shape.limit;
                EXPECT_EQ(queryIds(sqlite, page, restriction), expected) << stage << " sqlite " << uid.toStdString() << " " << shape.limit;

                // The grant query alone reads one range of the array pair.
                QueryDefinition granted = page;
                granted.filters.push_back({FieldPath::fromDotted(QStringLiteral("grants")), Op::ArrayContains, uid});
                const QStringList grantedExpected = queryIds(oracle, granted);
                EXPECT_EQ(queryIds(postgres, granted), grantedExpected) << stage << " postgres grants " << uid.toStdString();
                EXPECT_EQ(queryIds(sqlite, granted), grantedExpected) << stage << " sqlite grants " << uid.toStdString();
            }
        }
        // One pair row per distinct element of a list, and none left over from an element gone.
        int rows = 0;
        oracle.read([&](DocumentEngine::Reader &reader) {
            QueryDefinition all;
            all.collection = ResourcePath::collection(collection);
            for (const StoredDocument &doc : reader.query(QueryMatcher(all), {})) {
                const auto grants = doc.fields.find(QStringLiteral("grants"));
                if (doc.fields.count(QStringLiteral("date")) == 0 || grants == doc.fields.end() || !grants->second.isArray())
                    continue;
                QSet<QString> distinct;
                for (const Value &v : grants->second.toArray())
                    distinct.insert(v.toString());
                rows += int(distinct.size());
            }
        });
        EXPECT_EQ(psql(QStringLiteral("SELECT count(*) FROM document_index WHERE kind = 3")), QString::number(rows)) << stage;
    };
    check("opened with the pairs");

    // Elements added and removed, lists emptied or turned into text, records deleted or moved in time.
    std::vector<Mutation> changes;
    for (int i = 0; i < 160; i += 3) {
        MapValue f{{QStringLiteral("owner"), members[int(rng() % 4)]}, {QStringLiteral("date"), date(int(rng() % 12))}};
        switch (i % 4) {
        case 0:
            f[QStringLiteral("grants")] = ArrayValue{members[int(rng() % 4)], members[int(rng() % 4)], members[int(rng() % 4)]};
            break;
        case 1:
            f[QStringLiteral("grants")] = ArrayValue{};
            break;
        case 2:
            f[QStringLiteral("grants")] = QStringLiteral("u1");
            break;
        default:
            break; // the field gone
        }
        changes.push_back(setDoc(path(i), f));
    }
    for (int i = 1; i < 160; i += 11)
        changes.push_back(deleteDoc(path(i)));
    for (DocumentEngine *engine : std::initializer_list<DocumentEngine *>{&oracle, &postgres, &sqlite})
        engine->commit(changes, QStringLiteral("ada"), {});
    check("after the changes");
}

TEST_F(PostgresDocumentEngineTest, AnotherIndexPlanRebuildsTheRows)
{
    IndexPlan narrow({IndexPlan::Collection{QStringLiteral("items"), {QStringLiteral("a")}, {}}});
    IndexPlan wide({IndexPlan::Collection{QStringLiteral("items"), {QStringLiteral("a"), QStringLiteral("b")}, {}}});
    {
        PostgresDocumentEngine engine(url, narrow);
        engine.commit({setDoc(QStringLiteral("items/x"), {{QStringLiteral("a"), 1}, {QStringLiteral("b"), 2}})}, QStringLiteral("ada"), {});
    }
    PostgresDocumentEngine engine(url, wide);
    QueryDefinition q;
    q.collection = ResourcePath::collection(QStringLiteral("items"));
    q.filters.push_back({FieldPath::fromDotted(QStringLiteral("b")), Op::Equal, 2});
    EXPECT_EQ(queryIds(engine, q), QStringList{QStringLiteral("x")});
    // An update that drops b must remove the row the rebuild wrote for it.
    engine.commit({setDoc(QStringLiteral("items/x"), {{QStringLiteral("a"), 1}})}, QStringLiteral("ada"), {});
    EXPECT_TRUE(queryIds(engine, q).isEmpty());
    EXPECT_EQ(psql(QStringLiteral("SELECT count(*) FROM document_index WHERE field = 'b'")), QStringLiteral("0"));
    EXPECT_EQ(psql(QStringLiteral("SELECT count(*) FROM document_index WHERE field = 'a'")), QStringLiteral("1"));
}

// A read that cannot finish (here: waiting for a lock an administrator holds) ends at its budget,
// or at once when the server stops, from another thread; both say "deadline-exceeded".
TEST_F(PostgresDocumentEngineTest, AReadEndsAtItsBudgetOrWhenInterrupted)
{
    PostgresDocumentEngine engine(url);
    engine.commit({setDoc(QStringLiteral("c/a"), {})}, QStringLiteral("ada"), {});
    PostgresConnection administrator(url, QStringLiteral("documents"));
    administrator.exec(QStringLiteral("BEGIN"));
    administrator.exec(QStringLiteral("LOCK TABLE documents IN ACCESS EXCLUSIVE MODE"));

    engine.setReadBudget(50);
    EXPECT_EQ(failureOf([&] { getDoc(engine, QStringLiteral("c/a")); }), QStringLiteral("deadline-exceeded"));

    engine.setReadBudget(0);
    QString code;
    std::thread reader([&] { code = failureOf([&] { getDoc(engine, QStringLiteral("c/a")); }); });
    // Interrupted only once the read is waiting inside the database.
    PostgresConnection watcher(url, QStringLiteral("documents"));
    while (watcher.exec(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock' AND datname = current_database()"))
               .integer(0, 0)
           == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    engine.interrupt();
    reader.join();
    EXPECT_EQ(code, QStringLiteral("deadline-exceeded"));
    administrator.exec(QStringLiteral("ROLLBACK"));
    EXPECT_EQ(failureOf([&] { getDoc(engine, QStringLiteral("c/a")); }), QStringLiteral("deadline-exceeded"));
}

// A read that asks for its snapshot's stamp keeps what its look-ups found (the access rules ask
// for the same user records again and again) only while the stamp stays: whatever another handle,
// the connection itself or another process commits to the database, set or deleted, moves it, and
// the next read finds it.
TEST_F(PostgresDocumentEngineTest, AReadKeepingItsLookUpsFindsWhatAnyoneCommittedSinceTheLastOne)
{
    PostgresDocumentEngine reader(url);
    PostgresDocumentEngine other(url);
    testsupport::expectKeptLookUpsFollowEveryCommit(reader, other);

    // Another process's commit to any table of the database (the accounts' tool's, say) moves the
    // stamp the readers keep whom an ID token stood for by.
    const ResourcePath path = ResourcePath::document(QStringLiteral("global_users/u1"));
    std::optional<QByteArray> before;
    std::optional<QByteArray> after;
    testsupport::keptLookUps(reader, path, &before);
    psql(QStringLiteral("CREATE TABLE tool_writes(n int); INSERT INTO tool_writes VALUES (1)"));
    testsupport::keptLookUps(reader, path, &after);
    ASSERT_TRUE(before.has_value());
    ASSERT_TRUE(after.has_value());
    EXPECT_NE(*after, *before);

    // A read nested in a commit sees the commit's pending writes, which no stamp tells.
    reader.commit({setDoc(QStringLiteral("c/a"), {})}, QStringLiteral("ada"), [&](DocumentEngine::CommitView &) {
        reader.read([&](DocumentEngine::Reader &r) { EXPECT_FALSE(r.snapshotStamp().has_value()); });
    });
}
