// Whatever plan the store picks for a query (a filter's index rows, the sort key's index, a pair's
// rows, a remembered or stale count of matches, or no index at all for a field the index plan
// leaves out), the result must be exactly what a plain filter and sort over every document gives.
#include "tests/cloud/store_test_support.h"

#include "cloud/documents/local_document_backend.h"
#include "cloud/documents/sqlite_document_engine.h"
#include "cloud/documents/value_codec.h"
#include "cloud/store_file.h"

#include <QMap>

#include <sqlite3.h>

#include <algorithm>
#include <random>
#include <set>
#include <tuple>

using namespace cloud;
using namespace storetest;
using Op = Query::Operator;

namespace {

// One generated document as the model holds it. An unset createdAt means the field is left out of
// the stored document, not stored as null; apart from that, fieldsOf writes each member under its
// own name.
struct Doc {
    QString status;
    int owner = 0;
    QStringList tags;
    std::optional<int> createdAt;
};

// One random query and the same question answered by brute force.
struct Probe {
    // randomProbe casts a number from 0 to 3 to this type, so a new filter needs that range
    // widened as well as a case in both apply and admits.
    enum class Filter { StatusEquals, TagContains, StatusIn, OwnerAndStatus };
    Filter filter = Filter::StatusEquals;
    QString value;
    // Read only by StatusIn. It is drawn independently of value, so the two can be equal; a
    // document matching both must still come back once.
    QString second;
    int owner = 0;
    std::optional<int> createdFrom; // createdAt >= createdFrom
    bool ordered = true;
    bool descending = false;
    std::optional<int> limit;
    // Meaningful only with a limit and an explicit order; randomProbe sets it under no other
    // condition.
    bool toLast = false;
    // Cursors on createdAt (ordered probes only).
    std::optional<int> startAt;
    // Exclusive, while startAt is inclusive. Both follow the sort direction, so in a descending
    // probe the page runs from the larger startAt down to just above endBefore.
    std::optional<int> endBefore;

    // Builds the store's side of the probe. Each clause added here has its counterpart in admits
    // or expected, and the two sides must change together or the comparison loses its meaning. The
    // cursors come after orderBy because their single value is matched against the sort key.
    Query apply(Query q) const
    {
        switch (filter) {
        case Filter::StatusEquals:
            q = q.whereEqualTo(QStringLiteral("status"), value);
            break;
        case Filter::TagContains:
            q = q.whereArrayContains(QStringLiteral("tags"), value);
            break;
        case Filter::StatusIn:
            q = q.whereIn(QStringLiteral("status"), ArrayValue{value, second});
            break;
        case Filter::OwnerAndStatus:
            q = q.whereEqualTo(QStringLiteral("owner"), owner).whereEqualTo(QStringLiteral("status"), value);
            break;
        }
        if (createdFrom)
            q = q.whereGreaterThanOrEqualTo(QStringLiteral("createdAt"), *createdFrom);
        if (ordered)
            q = q.orderBy(QStringLiteral("createdAt"), descending ? Query::Direction::Descending : Query::Direction::Ascending);
        if (startAt)
            q = q.startAt(ArrayValue{*startAt});
        if (endBefore)
            q = q.endBefore(ArrayValue{*endBefore});
        if (limit)
            q = toLast ? q.limitToLast(*limit) : q.limit(*limit);
        return q;
    }

    // The brute-force side of the filter, the range, the sort key's presence and the cursors. The
    // limit is left to expected, since it depends on the whole sorted list and not on one
    // document.
    bool admits(const Doc &d) const
    {
        bool ok = false;
        switch (filter) {
        case Filter::StatusEquals:
            ok = d.status == value;
            break;
        case Filter::TagContains:
            ok = d.tags.contains(value);
            break;
        case Filter::StatusIn:
            ok = d.status == value || d.status == second;
            break;
        case Filter::OwnerAndStatus:
            ok = d.owner == owner && d.status == value;
            break;
        }
        // A document without createdAt can't satisfy a range on it, so absence counts as a failed
        // comparison.
        if (createdFrom && (!d.createdAt || *d.createdAt < *createdFrom))
            return false;
        // Sorting on a field drops the documents that lack it. This test must also stay ahead of
        // the cursor tests, which read createdAt without checking that it is set.
        if (ordered && !d.createdAt)
            return false;
        // The start is inclusive and turns with the direction: with startAt 200, an ascending
        // probe refuses 199 and keeps 200, while a descending one refuses 201 and keeps 200.
        if (startAt && (descending ? *d.createdAt > *startAt : *d.createdAt < *startAt))
            return false;
        // The end is exclusive: with endBefore 200, an ascending probe keeps 199 and refuses 200,
        // while a descending one keeps 201 and refuses 200.
        if (endBefore && (descending ? *d.createdAt <= *endBefore : *d.createdAt >= *endBefore))
            return false;
        return ok;
    }

    // Gives the ids in the exact order the store must return them: admit, sort, then cut. The
    // pointers in hits refer into docs, so the map must not change while this runs.
    QStringList expected(const QMap<QString, Doc> &docs) const
    {
        std::vector<std::pair<QString, const Doc *>> hits;
        for (auto it = docs.cbegin(); it != docs.cend(); ++it) {
            if (admits(it.value()))
                hits.emplace_back(it.key(), &it.value());
        }
        // The sort key, then the document id in the same direction.
        const bool byCreated = ordered || createdFrom.has_value();
        // Reading createdAt unchecked relies on admits: whenever byCreated is true, documents
        // without the field have already been refused. Ties fall to the id, so with d00001 and
        // d00002 both at 200, a descending sort puts d00002 first.
        std::sort(hits.begin(), hits.end(), [&](const auto &a, const auto &b) {
            if (byCreated && *a.second->createdAt != *b.second->createdAt)
                return descending ? *a.second->createdAt > *b.second->createdAt : *a.second->createdAt < *b.second->createdAt;
            return descending && ordered ? a.first > b.first : a.first < b.first;
        });
        QStringList ids;
        for (const auto &h : hits)
            ids.append(h.first);
        // The last page keeps the query's own order and isn't reversed: of 70 ids with a limit of
        // 30, the last page is positions 40 to 69 and the first is 0 to 29. A shorter list is kept
        // whole.
        if (limit && ids.size() > *limit)
            ids = toLast ? ids.mid(ids.size() - *limit) : ids.mid(0, *limit);
        return ids;
    }
};

// The plan the tests declare for "items": status alone, and pairs of status and of owner with the
// time. Tags and the owner alone have no rows.
IndexPlan declaredPlan()
{
    // The plan is keyed by the collection's last path segment, items, not by the full path
    // plans/p1/items. createdAt is listed as a single field too, which gives a plain sort on the
    // time rows to read.
    return IndexPlan({{QStringLiteral("items"),
                       {QStringLiteral("status"), QStringLiteral("createdAt")},
                       {{QStringLiteral("status"), QStringLiteral("createdAt")}, {QStringLiteral("owner"), QStringLiteral("createdAt")}}}});
}

// Only the tags have rows: every filter but one and every sort read the documents.
IndexPlan tagsOnlyPlan()
{
    // The empty last list declares no pairs, so status, owner and createdAt are all left out of
    // the plan.
    return IndexPlan({{QStringLiteral("items"), {QStringLiteral("tags")}, {}}});
}

// Keeps a real store and an in-memory model of it in step: write changes both, compareQueries asks
// both the same random questions, and expectedIndexRows derives from the model how many index rows
// the store should hold. A test that fills the store by another route must fill model_ itself
// before comparing.
class FirestoreQueryPlans : public StoreFixture {
protected:
    // The store opened with `plan`, closing any earlier connection first.
    void open(IndexPlan plan)
    {
        // Dropping the old backend before building the new one matters: a plain assignment would
        // construct the new engine on the same file while the fixture still held the earlier one.
        client_.reset();
        plan_ = std::move(plan);
        client_ = std::make_shared<LocalDocumentBackend>(std::make_unique<SqliteDocumentEngine>(file(), StoreFile::Options{}, plan_), nullptr);
    }
    std::shared_ptr<LocalDocumentBackend> client()
    {
        // Opened on first use, with an empty plan unless the test called open before. This lets a
        // test prepare the file by hand first, as long as it doesn't touch client() or items()
        // until the file is ready.
        if (!client_)
            open(IndexPlan());
        return client_;
    }
    // The first-layout test inserts this same path by hand into its collections table; if one
    // changes, the other must too.
    CollectionReference items() { return CollectionReference(client(), ResourcePath::collection(QStringLiteral("plans/p1/items"))); }

    // Used for writing documents, for encoding the hand-written blobs and for counting expected
    // index rows, so all three see the same fields for a given Doc.
    MapValue fieldsOf(const Doc &d)
    {
        ArrayValue tags;
        for (const QString &t : d.tags)
            tags.push_back(t);
        MapValue m{{"status", d.status}, {"owner", d.owner}, {"tags", tags}};
        // The field is omitted when unset, which is what admits assumes when it refuses such
        // documents from ranges and sorts.
        if (d.createdAt)
            m.emplace(QStringLiteral("createdAt"), *d.createdAt);
        return m;
    }

    // Picks a status by weight, then fills the rest at random. The weights must add up to at least
    // 1, or the range of the first draw would be empty.
    Doc randomDoc(const std::vector<std::pair<QString, int>> &statusWeights)
    {
        Doc d;
        int total = 0;
        for (const auto &w : statusWeights)
            total += w.second;
        int pick = std::uniform_int_distribution<int>(0, total - 1)(rng_);
        // Walks the weights, taking each off the pick until it falls inside one. With 85, 10, 4
        // and 1 and a pick of 97: 97 - 85 = 12, 12 - 10 = 2, and 2 is below 4, so the status is
        // the third, "few".
        for (const auto &w : statusWeights) {
            if (pick < w.second) {
                d.status = w.first;
                break;
            }
            pick -= w.second;
        }
        d.owner = std::uniform_int_distribution<int>(0, 9)(rng_);
        const int tagCount = std::uniform_int_distribution<int>(0, 3)(rng_);
        for (int i = 0; i < tagCount; ++i) {
            // Tags run from t0 to t5 and a repeated draw is dropped, so a document ends up with
            // zero to three distinct tags.
            const QString tag = QStringLiteral("t%1").arg(std::uniform_int_distribution<int>(0, 5)(rng_));
            if (!d.tags.contains(tag))
                d.tags.append(tag);
        }
        // Few distinct times, so ties on the sort key are common; some documents have none.
        if (std::uniform_int_distribution<int>(0, 19)(rng_) != 0)
            d.createdAt = std::uniform_int_distribution<int>(0, 400)(rng_);
        return d;
    }

    // Writes (or deletes, when `doc` is empty) in batches of at most 400.
    void write(const std::vector<std::pair<QString, std::optional<Doc>>> &changes)
    {
        // 2600 changes go out as six batches of 400 and one of 200. The model is updated while a
        // batch is being filled, so the two sides agree again only once its commit has succeeded.
        for (size_t start = 0; start < changes.size(); start += 400) {
            WriteBatch batch(client());
            for (size_t i = start; i < std::min(changes.size(), start + 400); ++i) {
                // An id may be new or already present: set replaces the model's entry just as it
                // replaces the stored document's fields.
                const auto &[id, doc] = changes[i];
                if (doc) {
                    batch.set(items().doc(id), fieldsOf(*doc));
                    model_[id] = *doc;
                } else {
                    batch.deleteDocument(items().doc(id));
                    model_.remove(id);
                }
            }
            succeed(batch.commit());
        }
    }

    // Draws one probe from the fixture's generator. Each draw moves the shared sequence on, so
    // adding, removing or reordering one changes the later probes and documents of that test.
    Probe randomProbe()
    {
        static const QStringList statuses = {QStringLiteral("common"), QStringLiteral("some"), QStringLiteral("few"), QStringLiteral("rare"),
                                             QStringLiteral("absent")};
        const auto any = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); };
        Probe p;
        p.filter = Probe::Filter(any(4));
        // Some questions are meant to match nothing: any(7) can ask for t6, which randomDoc
        // doesn't produce, and "absent" is a status no document is given.
        p.value = p.filter == Probe::Filter::TagContains ? QStringLiteral("t%1").arg(any(7)) : statuses[any(statuses.size())];
        p.second = statuses[any(statuses.size())];
        p.owner = any(10);
        if (any(4) == 0)
            p.createdFrom = any(400);
        // A range on createdAt forces an explicit sort on it, so range, cursors and sort key
        // always concern the same field.
        p.ordered = p.createdFrom || any(5) != 0;
        p.descending = p.ordered && any(2) == 0;
        if (any(5) != 0)
            p.limit = 1 + any(60);
        // A last page needs both a limit and an order to count back from, hence the two conditions
        // ahead of the draw.
        p.toLast = p.limit && p.ordered && any(4) == 0;
        if (p.ordered && any(5) == 0)
            p.startAt = any(400);
        // The bounds are drawn independently and may contradict each other, such as createdFrom
        // 300 with an ascending endBefore of 100. The expected list is then empty and the store
        // has to return nothing too.
        if (p.ordered && any(6) == 0)
            p.endBefore = any(400);
        return p;
    }

    // Runs each probe through the public query call, the decoded read and the stored-bytes read.
    // The first is checked against the model, the third against the second. A failed ASSERT leaves
    // this function only, so the calling test goes on to its next step.
    void compareQueries(int count, const char *round)
    {
        for (int i = 0; i < count; ++i) {
            const Probe p = randomProbe();
            QStringList got;
            const QuerySnapshot snapshot = value(p.apply(items()).get());
            for (const DocumentSnapshot &doc : snapshot.docs())
                got.append(doc.id());
            const QStringList want = p.expected(model_);
            // Compares ids in order, not as sets, so a wrong tie-break or a shifted page fails as
            // well. A limit printed as -1 means the probe had none.
            ASSERT_EQ(got, want) << round << " query " << i << " filter " << int(p.filter) << " value " << p.value.toStdString()
                                 << " limit " << p.limit.value_or(-1) << (p.toLast ? " last" : "") << (p.descending ? " desc" : "");
            // The server's replies read the same plan for the wire: the same documents, each with the
            // bytes the whole document's fields encode to.
            const QueryDefinition definition = p.apply(items()).definition();
            const std::vector<StoredDocument> whole = client()->runQueryNow(definition);
            const DocumentEngine::Reader::StoredPage stored = client()->runQueryStoredNow(definition);
            // Both sizes are asserted before the loop because it indexes the three lists with the
            // same position.
            ASSERT_EQ(stored.documents.size(), whole.size()) << round << " query " << i;
            ASSERT_EQ(stored.storedFields.size(), whole.size()) << round << " query " << i;
            for (size_t d = 0; d < whole.size(); ++d) {
                EXPECT_EQ(stored.documents[d].path, whole[d].path) << round << " query " << i;
                EXPECT_EQ(stored.documents[d].version, whole[d].version) << round << " query " << i;
                EXPECT_EQ(stored.storedFields[d], ValueCodec::encodeFields(whole[d].fields)) << round << " query " << i;
            }
        }
    }

    // Index rows the current documents should have, no more.
    qint64 expectedIndexRows()
    {
        // Callers compare this with a count over the whole field_index table, so it holds only
        // while items is the one collection with index rows in the file.
        qint64 rows = 0;
        for (const Doc &d : std::as_const(model_)) {
            // One document can yield the same row more than once, and the table keeps a single
            // copy. The set is rebuilt for each document because equal rows of different documents
            // are separate rows.
            std::set<std::tuple<QString, int, QByteArray>> distinct;
            for (const SqliteDocumentEngine::IndexRow &r : SqliteDocumentEngine::indexRows(fieldsOf(d), plan_.find(QStringLiteral("items"))))
                distinct.emplace(r.field, r.kind, r.key);
            rows += qint64(distinct.size());
        }
        return rows;
    }

    // A fixed seed makes a failing probe come up again on the next run. The fixture is constructed
    // anew for each test, so the tests don't affect each other's sequences.
    std::mt19937 rng_{20261215};
    // What the store should contain, by document id; the reference for both query results and
    // index row counts.
    QMap<QString, Doc> model_;
    // The plan last passed to open. expectedIndexRows reads it, so reopening with another plan
    // changes the expected count without touching the model.
    IndexPlan plan_;

private:
    // Private so that tests go through client(), which opens the store when needed.
    std::shared_ptr<LocalDocumentBackend> client_;
};

// Collects the engine's diagnostics while it lives.
class LogCapture {
public:
    // The collected lines are static and outlive the object, so they are cleared here to keep an
    // earlier capture's messages out of the counts.
    LogCapture()
    {
        lines() = {};
        // Qt takes a plain function pointer as handler, so the lambda can't capture anything and
        // has to reach the list through the static lines(). Messages are not passed on to the
        // previous handler while the capture lives.
        previous_ = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &message) { lines().append(message); });
    }
    ~LogCapture() { qInstallMessageHandler(previous_); }
    static QStringList &lines()
    {
        static QStringList collected;
        return collected;
    }
    // Counts lines containing the text, not occurrences within a line. The tests therefore depend
    // on the engine's exact wording.
    qsizetype count(const QString &part) const
    {
        return std::count_if(lines().cbegin(), lines().cend(), [&](const QString &l) { return l.contains(part); });
    }

private:
    QtMessageHandler previous_ = nullptr;
};

// Runs one query on a raw connection and gives the first column of the first row as text.
QString scalar(const QString &file, const char *sql)
{
    // A separate connection sees what is committed in the file, whatever the engine holds in
    // memory. If the statement doesn't prepare or gives no row, the result is an empty string,
    // which can't equal an expected number.
    sqlite3 *raw = nullptr;
    sqlite3_open(QFile::encodeName(file).constData(), &raw);
    sqlite3_stmt *stmt = nullptr;
    QString out;
    if (sqlite3_prepare_v2(raw, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
        out = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
    // The column text belongs to the statement, so it had to be copied into out before this. The
    // statement must also be finalized before the close, which otherwise refuses with a busy
    // error.
    sqlite3_finalize(stmt);
    sqlite3_close(raw);
    return out;
}

} // namespace

// Runs without a declared plan. The store isn't reopened between the two rounds, so the second set
// of queries meets the same backend that answered the first.
TEST_F(FirestoreQueryPlans, EveryPlanGivesTheBruteForceResultAsSelectivityShifts)
{
    // "common" has more matches than a filter may have to drive a page; the others far fewer.
    const std::vector<std::pair<QString, int>> initial = {{"common", 85}, {"some", 10}, {"few", 4}, {"rare", 1}};
    std::vector<std::pair<QString, std::optional<Doc>>> changes;
    for (int i = 0; i < 2600; ++i)
        changes.emplace_back(QStringLiteral("d%1").arg(i, 5, 10, QLatin1Char('0')), randomDoc(initial));
    write(changes);
    compareQueries(250, "initial");

    // "some" grows past the limit and "common" shrinks below it while the remembered counts still
    // tell the old story; deletes and new documents on top.
    const std::vector<std::pair<QString, int>> shifted = {{"common", 5}, {"some", 90}, {"few", 4}, {"rare", 1}};
    changes.clear();
    // The changes are gathered first and written afterwards because write modifies model_, which
    // this loop is iterating. One document in twenty is deleted and the rest are rewritten with
    // the new weights.
    for (auto it = model_.cbegin(); it != model_.cend(); ++it) {
        const int roll = std::uniform_int_distribution<int>(0, 19)(rng_);
        changes.emplace_back(it.key(), roll == 0 ? std::nullopt : std::optional<Doc>(randomDoc(shifted)));
    }
    for (int i = 0; i < 200; ++i)
        changes.emplace_back(QStringLiteral("n%1").arg(i, 5, 10, QLatin1Char('0')), randomDoc(shifted));
    write(changes);
    compareQueries(250, "shifted");
}

TEST_F(FirestoreQueryPlans, AStoreOfTheFirstLayoutOpensMigratedAndAnswersExactly)
{
    // The first layout, written by hand: a second index over every index row, no doc_keys.
    {
        // The file has to be complete before the first open, so nothing in this block may go
        // through client() or items().
        sqlite3 *raw = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(file()).constData(), &raw), SQLITE_OK);
        const char *layout =
            "CREATE TABLE meta(key TEXT PRIMARY KEY, value TEXT NOT NULL) WITHOUT ROWID;"
            "INSERT INTO meta(key, value) VALUES ('format', 'korvaline-documents'), ('schema', '1');"
            "CREATE TABLE collections(id INTEGER PRIMARY KEY, path TEXT NOT NULL UNIQUE);"
            "CREATE TABLE documents(id INTEGER PRIMARY KEY, coll INTEGER NOT NULL, doc_id TEXT NOT NULL,"
            " fields BLOB NOT NULL, create_time INTEGER NOT NULL, update_time INTEGER NOT NULL,"
            " version INTEGER NOT NULL, created_by TEXT NOT NULL DEFAULT '', UNIQUE(coll, doc_id));"
            "CREATE TABLE field_index(coll INTEGER NOT NULL, field TEXT NOT NULL, kind INTEGER NOT NULL,"
            " value BLOB NOT NULL, doc INTEGER NOT NULL, PRIMARY KEY(coll, field, kind, value, doc)) WITHOUT ROWID;"
            "CREATE INDEX field_index_doc ON field_index(doc, field, kind, value);"
            "CREATE TABLE changes(seq INTEGER PRIMARY KEY AUTOINCREMENT, coll INTEGER NOT NULL, doc_id TEXT NOT NULL);"
            "INSERT INTO collections(id, path) VALUES (1, 'plans/p1/items');";
        ASSERT_EQ(sqlite3_exec(raw, layout, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(raw);
        sqlite3_stmt *doc = nullptr;
        sqlite3_stmt *row = nullptr;
        // The first parameter serves as both row id and version, so document i has version i and
        // its index rows can refer to it by the same number.
        sqlite3_prepare_v2(raw, "INSERT INTO documents(id, coll, doc_id, fields, create_time, update_time, version) VALUES (?1, 1, ?2, ?3, 5, 5, ?1)", -1, &doc, nullptr);
        // indexRows can return a row twice for one document. Ignoring the primary key conflict
        // keeps one copy, matching the set in expectedIndexRows.
        sqlite3_prepare_v2(raw, "INSERT OR IGNORE INTO field_index(coll, field, kind, value, doc) VALUES (1, ?1, ?2, ?3, ?4)", -1, &row, nullptr);
        const std::vector<std::pair<QString, int>> weights = {{"common", 85}, {"some", 10}, {"few", 4}, {"rare", 1}};
        // One transaction around the inserts; otherwise each statement would commit on its own and
        // the fill would be far slower.
        sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr);
        for (int i = 1; i <= 2300; ++i) {
            const QString id = QStringLiteral("d%1").arg(i, 5, 10, QLatin1Char('0'));
            const Doc d = randomDoc(weights);
            model_[id] = d;
            const QByteArray blob = ValueCodec::encodeFields(fieldsOf(d));
            const QByteArray idUtf8 = id.toUtf8();
            sqlite3_bind_int64(doc, 1, i);
            sqlite3_bind_text(doc, 2, idUtf8.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_blob(doc, 3, blob.constData(), int(blob.size()), SQLITE_TRANSIENT);
            ASSERT_EQ(sqlite3_step(doc), SQLITE_DONE);
            // SQLite refuses new bindings on a statement that has been stepped and not reset, so
            // the next document depends on this.
            sqlite3_reset(doc);
            // No plan is passed here, unlike in expectedIndexRows, so the old file also gets rows
            // for fields the declared plan leaves out, such as tags.
            for (const SqliteDocumentEngine::IndexRow &r : SqliteDocumentEngine::indexRows(fieldsOf(d))) {
                const QByteArray field = r.field.toUtf8();
                sqlite3_bind_text(row, 1, field.constData(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_int(row, 2, r.kind);
                sqlite3_bind_blob(row, 3, r.key.constData(), int(r.key.size()), SQLITE_TRANSIENT);
                sqlite3_bind_int64(row, 4, i);
                ASSERT_EQ(sqlite3_step(row), SQLITE_DONE);
                sqlite3_reset(row);
            }
        }
        sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_finalize(doc);
        sqlite3_finalize(row);
        sqlite3_close(raw);
    }

    open(declaredPlan());
    compareQueries(120, "migrated");
    EXPECT_EQ(scalar(file(), "SELECT value FROM meta WHERE key = 'schema'"), QString::number(StoreFile::kLayoutVersion));
    EXPECT_EQ(scalar(file(), "SELECT count(*) FROM sqlite_master WHERE name = 'field_index_doc'"), QStringLiteral("0"));
    // The count must drop to what the declared plan calls for; surplus rows from the old layout
    // would show up here even if the queries still answered correctly.
    EXPECT_EQ(scalar(file(), "SELECT count(*) FROM field_index"), QString::number(expectedIndexRows()));
    EXPECT_EQ(scalar(file(), "SELECT count(*) FROM doc_keys"), QString::number(model_.size()));

    // Rows written by the old layout are removed exactly when their documents change or go.
    std::vector<std::pair<QString, std::optional<Doc>>> changes;
    const std::vector<std::pair<QString, int>> shifted = {{"common", 5}, {"some", 90}, {"few", 4}, {"rare", 1}};
    // Two in ten documents are deleted, four in ten rewritten and four in ten left alone, so
    // migrated rows and newly written ones stand side by side in the queries that follow.
    for (auto it = model_.cbegin(); it != model_.cend(); ++it) {
        const int roll = std::uniform_int_distribution<int>(0, 9)(rng_);
        if (roll < 2)
            changes.emplace_back(it.key(), std::nullopt);
        else if (roll < 6)
            changes.emplace_back(it.key(), randomDoc(shifted));
    }
    write(changes);
    compareQueries(120, "migrated and changed");
    EXPECT_EQ(scalar(file(), "SELECT count(*) FROM field_index"), QString::number(expectedIndexRows()));
    EXPECT_EQ(scalar(file(), "SELECT count(*) FROM doc_keys"), QString::number(model_.size()));
}

TEST_F(FirestoreQueryPlans, ChangingAndDeletingDocumentsLeavesNoIndexRowBehind)
{
    const std::vector<std::pair<QString, int>> weights = {{"common", 50}, {"some", 50}};
    std::vector<std::pair<QString, std::optional<Doc>>> changes;
    for (int i = 0; i < 300; ++i)
        changes.emplace_back(QStringLiteral("d%1").arg(i, 5, 10, QLatin1Char('0')), randomDoc(weights));
    write(changes);
    // The count is checked after each round, so a row left behind is reported in the round that
    // caused it. Each round deletes about one document in ten, rewrites four and leaves five.
    for (int round = 0; round < 3; ++round) {
        changes.clear();
        for (auto it = model_.cbegin(); it != model_.cend(); ++it) {
            const int roll = std::uniform_int_distribution<int>(0, 9)(rng_);
            if (roll == 0)
                changes.emplace_back(it.key(), std::nullopt);
            else if (roll < 5)
                changes.emplace_back(it.key(), randomDoc(weights));
        }
        write(changes);
        EXPECT_EQ(scalar(file(), "SELECT count(*) FROM field_index"), QString::number(expectedIndexRows())) << "round " << round;
    }
    compareQueries(60, "rewritten");
}

TEST_F(FirestoreQueryPlans, PagesStayExactWhenTheIndexCannotTellCandidatesApart)
{
    // The labels share a prefix longer than an index key keeps, so every document is a candidate
    // of the filter and the matcher refuses nine in ten: a sorted page has to read on past the
    // first rows it asked for.
    const QString prefix(600, QLatin1Char('p'));
    std::map<QString, std::pair<int, int>> docs; // id -> (label digit, createdAt)
    for (int start = 0; start < 700; start += 350) {
        WriteBatch batch = db().batch();
        for (int i = start; i < start + 350; ++i) {
            const QString id = QStringLiteral("d%1").arg(i, 4, 10, QLatin1Char('0'));
            // 37 shares no factor with 500, so times repeat only between i and i + 500: documents
            // 3 and 503 both get 111. Those two also share the label digit, so the filtered
            // results contain ties that the id must settle.
            docs[id] = {i % 10, (i * 37) % 500};
            batch.set(items().doc(id), {{"label", QString(prefix + QString::number(i % 10))}, {"createdAt", (i * 37) % 500}});
        }
        succeed(batch.commit());
    }
    struct Case {
        const char *name;
        bool descending;
        int limit;
        bool toLast;
    };
    // Digit 3 belongs to 70 of the 700 documents, so a limit of 70 is met only once the last match
    // has been found, while the smaller limits can stop earlier.
    const Case cases[] = {{"newest 30", true, 30, false}, {"oldest 5", false, 5, false}, {"last 20", false, 20, true}, {"all 70", true, 70, false}};
    for (const Case &c : cases) {
        Query q = items().whereEqualTo(QStringLiteral("label"), QString(prefix + "3"))
                      .orderBy(QStringLiteral("createdAt"), c.descending ? Query::Direction::Descending : Query::Direction::Ascending);
        q = c.toLast ? q.limitToLast(c.limit) : q.limit(c.limit);
        std::vector<std::pair<int, QString>> hits;
        for (const auto &[id, doc] : docs) {
            if (doc.first == 3)
                hits.emplace_back(doc.second, id);
        }
        // The pairs sort by time and then id, and reversing the list flips both, which gives the
        // same tie rule as Probe::expected.
        std::sort(hits.begin(), hits.end());
        if (c.descending)
            std::reverse(hits.begin(), hits.end());
        QStringList want;
        for (const auto &h : hits)
            want.append(h.second);
        // The subtraction needs at least as many hits as the limit: for "last 20" it is 70 - 20 =
        // 50, so positions 50 to 69 remain.
        want = c.toLast ? want.mid(want.size() - c.limit) : want.mid(0, c.limit);
        QStringList got;
        const QuerySnapshot snapshot = value(q.get());
        for (const DocumentSnapshot &doc : snapshot.docs())
            got.append(doc.id());
        EXPECT_EQ(got, want) << c.name;
    }
}

TEST_F(FirestoreQueryPlans, DeclaredAndUndeclaredFieldsGiveTheBruteForceResult)
{
    // Created before the store is opened so that messages logged during opening are counted too.
    LogCapture log;
    open(declaredPlan());
    const std::vector<std::pair<QString, int>> initial = {{"common", 85}, {"some", 10}, {"few", 4}, {"rare", 1}};
    std::vector<std::pair<QString, std::optional<Doc>>> changes;
    for (int i = 0; i < 2600; ++i)
        changes.emplace_back(QStringLiteral("d%1").arg(i, 5, 10, QLatin1Char('0')), randomDoc(initial));
    write(changes);
    EXPECT_EQ(scalar(file(), "SELECT count(*) FROM field_index"), QString::number(expectedIndexRows()));
    compareQueries(250, "declared");
    // One line per collection and field the plan misses, however often queries use it.
    EXPECT_EQ(log.count(QStringLiteral("The index plan of items names no tags")), 1);
    // The probes filter on status often, so a count of zero shows that a declared field isn't
    // reported as missing.
    EXPECT_EQ(log.count(QStringLiteral("The index plan of items names no status")), 0);

    // Documents change under the pairs: rows move with them and none stay behind.
    const std::vector<std::pair<QString, int>> shifted = {{"common", 5}, {"some", 90}, {"few", 4}, {"rare", 1}};
    changes.clear();
    for (auto it = model_.cbegin(); it != model_.cend(); ++it) {
        const int roll = std::uniform_int_distribution<int>(0, 9)(rng_);
        if (roll < 2)
            changes.emplace_back(it.key(), std::nullopt);
        else if (roll < 6)
            changes.emplace_back(it.key(), randomDoc(shifted));
    }
    write(changes);
    EXPECT_EQ(scalar(file(), "SELECT count(*) FROM field_index"), QString::number(expectedIndexRows()));
    compareQueries(200, "declared and changed");

    // Opened to another plan, the store rebuilds its rows; sorts and most filters now read every
    // document of the collection, and still answer exactly.
    open(tagsOnlyPlan());
    // The documents are the same as before; only plan_ has changed, so this passes only if the old
    // rows were replaced by those for tags.
    EXPECT_EQ(scalar(file(), "SELECT count(*) FROM field_index"), QString::number(expectedIndexRows()));
    compareQueries(200, "tags only");
    // The log still holds the lines from the first plan. That plan names createdAt, so the single
    // line expected here comes from the second opening.
    EXPECT_EQ(log.count(QStringLiteral("The index plan of items names no createdAt")), 1);
}

TEST_F(FirestoreQueryPlans, AStoreOfTheSecondLayoutGetsTheRowsOfThePlan)
{
    // The second layout indexed every field and recorded no plan: written here by this engine with
    // no plan, then marked as that layout.
    const std::vector<std::pair<QString, int>> weights = {{"common", 85}, {"some", 10}, {"few", 4}, {"rare", 1}};
    std::vector<std::pair<QString, std::optional<Doc>>> changes;
    for (int i = 0; i < 1500; ++i)
        changes.emplace_back(QStringLiteral("d%1").arg(i, 5, 10, QLatin1Char('0')), randomDoc(weights));
    write(changes);
    {
        sqlite3 *raw = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(file()).constData(), &raw), SQLITE_OK);
        // Both statements are needed to imitate the second layout: the version number, and the
        // absence of a recorded plan.
        ASSERT_EQ(sqlite3_exec(raw, "UPDATE meta SET value = '2' WHERE key = 'schema'; DELETE FROM meta WHERE key = 'index_plan';", nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(raw);
    }
    // Taken before the reopening, which replaces these rows.
    const QString allRows = scalar(file(), "SELECT count(*) FROM field_index");

    open(declaredPlan());
    EXPECT_EQ(scalar(file(), "SELECT value FROM meta WHERE key = 'schema'"), QString::number(StoreFile::kLayoutVersion));
    EXPECT_EQ(scalar(file(), "SELECT count(*) FROM field_index"), QString::number(expectedIndexRows()));
    // Guards the check above: if the plan left out no rows, the counts would agree even when
    // opening had rebuilt nothing.
    EXPECT_LT(expectedIndexRows(), allRows.toLongLong());
    compareQueries(150, "second layout migrated");
}

// Stored bytes that would not decode to themselves (a text starting with a byte-order mark, which
// decoding drops) go out for the wire as the decoded fields encode, as every reply sent them.
TEST_F(FirestoreQueryPlans, BytesThatDoNotDecodeToThemselvesGoOutAsTheDecodedFieldsEncode)
{
    const QString bom = QString(QChar(0xfeff));
    WriteBatch batch(client());
    batch.set(items().doc(QStringLiteral("b1")), MapValue{{QStringLiteral("status"), Value(bom + QStringLiteral("open"))},
                                                          {QStringLiteral("note"), Value(bom + QStringLiteral("x"))}});
    // A plain document beside the marked one, so the same reply carries one whose bytes must be
    // encoded again and one whose bytes decode to themselves.
    batch.set(items().doc(QStringLiteral("b2")), MapValue{{QStringLiteral("status"), Value(QStringLiteral("open"))},
                                                          {QStringLiteral("note"), Value(QStringLiteral("y"))}});
    succeed(batch.commit());
    const QueryDefinition definition = items().orderBy(QStringLiteral("status")).definition();
    const std::vector<StoredDocument> whole = client()->runQueryNow(definition);
    const DocumentEngine::Reader::StoredPage stored = client()->runQueryStoredNow(definition);
    ASSERT_EQ(whole.size(), 2u);
    ASSERT_EQ(stored.documents.size(), 2u);
    for (size_t d = 0; d < whole.size(); ++d) {
        EXPECT_EQ(stored.documents[d].path, whole[d].path);
        EXPECT_EQ(stored.storedFields[d], ValueCodec::encodeFields(whole[d].fields)) << d;
        // The single-document read has to follow the same rule as the query, so its decoded fields
        // and its bytes are both compared with the query's result.
        const ResourcePath path = whole[d].path;
        const auto got = client()->getStoredNow(path);
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(got->first.fields, whole[d].fields);
        EXPECT_EQ(got->second, ValueCodec::encodeFields(whole[d].fields)) << d;
    }
    // A document that doesn't exist gives an empty result, not an entry with empty fields.
    EXPECT_FALSE(client()->getStoredNow(ResourcePath::document(QStringLiteral("plans/p1/items/none"))).has_value());
}
