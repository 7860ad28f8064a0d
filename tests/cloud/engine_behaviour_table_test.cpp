// One table of queries and commits over one fixture of documents, answered by the embedded engine
// on a temporary SQLite file and by the server engine on a real PostgreSQL database: each answer
// must be the table's. The fixture sits twice, once where every field has index rows and once
// under a declared plan (a pair of the team and the number, the flag without rows), so the walks
// the planner chooses differ while the answers may not.
#include "tests/cloud/store_test_support.h"
#include "tests/support/postgres_cluster.h"

#include "cloud/back_end_exception.h"
#include "cloud/documents/field_value.h"
#include "cloud/documents/sqlite_document_engine.h"
#include "cloud/postgres/postgres_document_engine.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>

using namespace cloud;
using Op = QueryDefinition::Operator;

namespace {

using storetest::failureCode;

// Builds a whole-document write with no merge mask and no precondition; a test that wants a merge
// sets the mask on the result.
Mutation setDoc(const QString &path, MapValue data)
{
    return Mutation{Mutation::Kind::Set, ResourcePath::document(path), std::move(data), {}, {}, 0};
}

// Turns a literal into a QString, for field names and string values alike. The text is read as
// Latin-1, so keep the literals to ASCII.
QString key(const char *name)
{
    return QString::fromLatin1(name);
}

// Ten documents of every kind of value the filters meet (a string among the numbers, a field
// missing, an array holding one value twice), and eighty that every query of the table refuses
// but whose numbers come first in the order, so a page walked in the number's order must read
// past them window after window.
std::vector<Mutation> fixture(const QString &collection)
{
    // An empty optional means the document lacks the field altogether, which is not the same as
    // holding a null Value.
    struct Row {
        const char *id;
        std::optional<Value> n;
        std::optional<QString> team;
        std::optional<ArrayValue> tags;
    };
    const auto s = [](const char *text) { return Value(QString::fromLatin1(text)); };
    const std::vector<Row> rows{
        {"d01", Value(qint64(1)), key("a"), ArrayValue{s("x"), s("y")}},
        {"d02", Value(qint64(2)), key("b"), ArrayValue{s("y")}},
        {"d03", Value(qint64(3)), key("a"), ArrayValue{}},
        {"d04", Value(qint64(4)), key("c"), ArrayValue{s("x"), s("z")}},
        {"d05", Value(qint64(5)), key("b"), ArrayValue{s("z")}},
        {"d06", Value(5.5), key("a"), std::nullopt},
        {"d07", s("7"), key("b"), ArrayValue{}},
        {"d08", Value(qint64(8)), std::nullopt, ArrayValue{s("x")}},
        {"d09", Value(qint64(9)), key("a"), ArrayValue{s("y"), s("y")}},
        {"d10", std::nullopt, key("c"), ArrayValue{s("x")}},
    };
    std::vector<Mutation> writes;
    // Every one of the ten carries flag false, which is how a query tells them from the eighty
    // below; the other fields are added only where the row has them.
    for (const Row &row : rows) {
        MapValue fields{{key("flag"), false}};
        if (row.n)
            fields.emplace(key("n"), *row.n);
        if (row.team)
            fields.emplace(key("team"), *row.team);
        if (row.tags)
            fields.emplace(key("tags"), *row.tags);
        writes.push_back(setDoc(collection + QLatin1Char('/') + key(row.id), std::move(fields)));
    }
    // The ids run from f00 to f79 and the numbers from -80 to -1, all below d01's 1. Padding the
    // id to two digits keeps the order by id the same as the order by number.
    for (int i = 0; i < 80; ++i) {
        writes.push_back(setDoc(collection + QStringLiteral("/f%1").arg(i, 2, 10, QLatin1Char('0')),
                                MapValue{{key("flag"), true}, {key("n"), qint64(i - 80)}, {key("team"), key("z")}}));
    }
    return writes;
}

// Where every field has rows, and where the plan names a few.
const QString kEveryField = QStringLiteral("table/t1/rows");
// The last segment must stay the name used in tablePlan(), or this collection would no longer fall
// under the declared plan.
const QString kDeclared = QStringLiteral("table/t1/paired");

// Declares single fields n, team and tags, and the pair of team then n. The flag is left out on
// purpose, so a filter on it in this collection has no index rows to walk.
IndexPlan tablePlan()
{
    return IndexPlan({{QStringLiteral("paired"), {key("n"), key("team"), key("tags")}, {{key("team"), key("n")}}}});
}

// The table fills this by position, so a new member belongs at the end with a default, as failure
// and teamARule have; anywhere else it would shift the values of existing cases.
struct QueryCase {
    const char *name;
    std::vector<QueryDefinition::Filter> filters;
    // When this is empty the expected ids follow the field of an inequality, or else the document
    // id: "!=" on team lists d02, d05, d07 (b) before d04 (c), while "in" on b and c lists d04
    // before d05.
    std::vector<QueryDefinition::Order> orderBy;
    std::optional<qint64> limit;
    // Both cursors take in the value they name: starting at 3 begins with d03, and ending at 2
    // still includes d02. Without an orderBy the cursor is a document id.
    std::optional<Value> startAt;
    std::optional<Value> endAt;
    // The ids in the query's order, or the failure's code ("none": it succeeds).
    QStringList expected;
    QString failure = QStringLiteral("none");
    // An access rule lets only team a's documents through, and says so by a hint.
    bool teamARule = false;
};

QueryDefinition::Filter where(const char *field, Op op, Value value)
{
    return {FieldPath::fromDotted(key(field)), op, std::move(value)};
}

QueryDefinition::Order by(const char *field, bool descending = false)
{
    return {FieldPath::fromDotted(key(field)), descending};
}

ArrayValue strings(std::initializer_list<const char *> items)
{
    ArrayValue values;
    for (const char *item : items)
        values.push_back(key(item));
    return values;
}

// The table is built once, on the first call, and shared by reference afterwards, so its cases
// must not depend on anything a test changes.
const std::vector<QueryCase> &queryTable()
{
    const Value a = key("a");
    const Value notFlagged = false;
    // A case must also keep the eighty f documents out of its answer. Most do so by the flag or
    // the value asked for; not-in lists their team z, and "!=" on team stops at 4 rows, before the
    // order reaches z. In the page ordered by team, d08 has a fitting number but no team, so only
    // d06 and d09 remain.
    static const std::vector<QueryCase> table{
        {"== on a string", {where("team", Op::Equal, a)}, {}, {}, {}, {}, {"d01", "d03", "d06", "d09"}},
        {"== on a number", {where("n", Op::Equal, qint64(5))}, {}, {}, {}, {}, {"d05"}},
        {"!= orders by its field, the missing field left out", {where("team", Op::NotEqual, a)}, {}, 4, {}, {}, {"d02", "d05", "d07", "d04"}},
        {"< keeps to numbers", {where("flag", Op::Equal, notFlagged), where("n", Op::LessThan, qint64(3))}, {}, {}, {}, {}, {"d01", "d02"}},
        {"<=", {where("flag", Op::Equal, notFlagged), where("n", Op::LessThanOrEqual, qint64(3))}, {}, {}, {}, {}, {"d01", "d02", "d03"}},
        {"> skips the string", {where("flag", Op::Equal, notFlagged), where("n", Op::GreaterThan, qint64(5))}, {}, {}, {}, {}, {"d06", "d08", "d09"}},
        {">=", {where("flag", Op::Equal, notFlagged), where("n", Op::GreaterThanOrEqual, qint64(5))}, {}, {}, {}, {}, {"d05", "d06", "d08", "d09"}},
        {"in", {where("team", Op::In, strings({"b", "c"}))}, {}, {}, {}, {}, {"d02", "d04", "d05", "d07", "d10"}},
        {"in across types", {where("n", Op::In, ArrayValue{qint64(5), key("7")})}, {}, {}, {}, {}, {"d05", "d07"}},
        {"not-in", {where("team", Op::NotIn, strings({"a", "b", "z"}))}, {}, {}, {}, {}, {"d04", "d10"}},
        {"array-contains", {where("tags", Op::ArrayContains, key("x"))}, {}, {}, {}, {}, {"d01", "d04", "d08", "d10"}},
        {"array-contains-any, a document holding two once", {where("tags", Op::ArrayContainsAny, strings({"y", "z"}))}, {}, {}, {}, {},
         {"d01", "d02", "d04", "d05", "d09"}},
        {"array-contains-any on a page", {where("tags", Op::ArrayContainsAny, strings({"y", "z"}))}, {by("n")}, 2, {}, {}, {"d01", "d02"}},
        {"empty in", {where("team", Op::In, ArrayValue{})}, {}, {}, {}, {}, {}, QString::fromLatin1(codes::kInvalidArgument)},
        {"empty array-contains-any", {where("tags", Op::ArrayContainsAny, ArrayValue{})}, {}, {}, {}, {}, {}, QString::fromLatin1(codes::kInvalidArgument)},
        {"a page past eighty refused rows", {where("flag", Op::NotEqual, true)}, {by("n")}, 3, {}, {}, {"d01", "d02", "d03"}},
        {"a page from a cursor past the refused rows", {where("flag", Op::Equal, notFlagged)}, {by("n")}, 3, Value(qint64(3)), {}, {"d03", "d04", "d05"}},
        {"a page backwards, the string last in the order", {where("flag", Op::Equal, notFlagged)}, {by("n", true)}, 2, {}, {}, {"d07", "d09"}},
        {"a pair's page", {where("team", Op::Equal, a)}, {by("n")}, 2, {}, {}, {"d01", "d03"}},
        {"a pair's page from a cursor", {where("team", Op::Equal, a)}, {by("n")}, 2, Value(qint64(3)), {}, {"d03", "d06"}},
        {"an end cursor without a limit", {where("flag", Op::Equal, notFlagged)}, {by("n")}, {}, {}, Value(qint64(2)), {"d01", "d02"}},
        {"by id from a cursor", {where("team", Op::Equal, key("c"))}, {}, 1, key("d05"), {}, {"d10"}},
        {"two equalities", {where("team", Op::Equal, a), where("tags", Op::ArrayContains, key("y"))}, {}, {}, {}, {}, {"d01", "d09"}},
        {"an equality and a range on a page", {where("team", Op::In, strings({"a", "b"})), where("n", Op::GreaterThan, qint64(2))}, {by("n")}, 3, {}, {},
         {"d03", "d05", "d06"}},
        {"a range on another field than the order drives a page", {where("flag", Op::Equal, notFlagged), where("n", Op::GreaterThanOrEqual, qint64(5))},
         {by("team")}, 2, {}, {}, {"d06", "d09"}},
        {"a rule's hint", {where("flag", Op::Equal, notFlagged)}, {by("n")}, 2, {}, {}, {"d01", "d03"}, QStringLiteral("none"), true},
        {"a rule's hint under a filter", {where("tags", Op::ArrayContains, key("y"))}, {}, {}, {}, {}, {"d01", "d09"}, QStringLiteral("none"), true},
    };
    return table;
}

// Turns a case into a query on the given collection, so the same case runs against both copies of
// the fixture. The bounds are set only where the case has them, each with a single value for the
// first order field.
QueryDefinition definitionOf(const QueryCase &row, const QString &collection)
{
    QueryDefinition definition;
    definition.collection = ResourcePath::collection(collection);
    definition.filters = row.filters;
    definition.orderBy = row.orderBy;
    definition.limit = row.limit;
    if (row.startAt)
        definition.startAt = QueryDefinition::Bound{{*row.startAt}, true};
    if (row.endAt)
        definition.endAt = QueryDefinition::Bound{{*row.endAt}, true};
    return definition;
}

// The predicate judges a document and the hint offers the same condition to the index. Change both
// together: if they differed, the answer could depend on which of them an engine consults.
ListRestriction teamARule()
{
    ListRestriction rule;
    rule.predicate = [](const StoredDocument &doc) {
        // A document without a team, such as d08, is refused rather than treated as a match.
        const auto team = doc.fields.find(key("team"));
        return team != doc.fields.end() && team->second == Value(key("a"));
    };
    rule.anyOf = {IndexHint::equals(key("team"), key("a"))};
    rule.hintsDecide = true;
    return rule;
}

// Runs one query and returns the ids in the order the engine gave them, with the outcome in
// failure. The code is "none" on success, which is what QueryCase expects by default.
QStringList answer(DocumentEngine &engine, const QueryDefinition &definition, QString &failure, const ListRestriction &restriction = {})
{
    QStringList ids;
    failure = failureCode([&] {
        // The matcher is built inside the guarded call, so a definition it rejects is reported as
        // a code just like a failure in the engine.
        const QueryMatcher matcher(definition);
        engine.read([&](DocumentEngine::Reader &reader) {
            for (const StoredDocument &doc : reader.query(matcher, restriction))
                ids << doc.path.lastSegment();
        });
    });
    return ids;
}

// Reads one document in a read of its own and copies it out, so the result outlives the reader. It
// is empty when the document does not exist.
std::optional<StoredDocument> getDoc(DocumentEngine &engine, const QString &path)
{
    std::optional<StoredDocument> doc;
    engine.read([&](DocumentEngine::Reader &reader) { doc = reader.get(ResourcePath::document(path)); });
    return doc;
}

// Gives each test both engines, freshly filled with the same documents. GoogleTest builds a new
// fixture object per test, so the commits of one test cannot disturb the answers of another.
class EngineBehaviourTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no engine is opened on a
        // path that does not exist.
        ASSERT_TRUE(dir_.isValid());
        engines_.emplace_back("sqlite", std::make_unique<SqliteDocumentEngine>(dir_.filePath(QStringLiteral("table.db")), StoreFile::Options{}, tablePlan()));
        engines_.emplace_back("postgres",
                              std::make_unique<PostgresDocumentEngine>(testsupport::PostgresCluster::shared().createDatabase(QStringLiteral("table")), tablePlan()));
        // Both copies go in as one commit of 180 writes, 90 for each collection, made by "owner";
        // the commit test later checks that name as the creator.
        for (auto &[name, engine] : engines_) {
            std::vector<Mutation> writes = fixture(kEveryField);
            const std::vector<Mutation> declared = fixture(kDeclared);
            writes.insert(writes.end(), declared.begin(), declared.end());
            engine->commit(writes, QStringLiteral("owner"), {});
        }
    }

    // Declared before the engines so that it is destroyed after them: the SQLite engine is gone
    // before its directory is removed.
    QTemporaryDir dir_;
    std::vector<std::pair<const char *, std::unique_ptr<DocumentEngine>>> engines_;
};

} // namespace

// Runs each case on both collections and both engines. The checks are non-fatal, so one run shows
// every combination that differs, and the trace names the case, the engine and the collection.
TEST_F(EngineBehaviourTable, EveryEngineAnswersEveryQueryAsTheTableSays)
{
    for (const QueryCase &row : queryTable()) {
        for (const QString &collection : {kEveryField, kDeclared}) {
            for (auto &[name, engine] : engines_) {
                SCOPED_TRACE(QStringLiteral("%1 on %2 of %3").arg(QString::fromLatin1(row.name), QString::fromLatin1(name), collection).toStdString());
                QString failure;
                // Cases without a rule pass an empty restriction, the same as the default of
                // answer().
                const QStringList ids = answer(*engine, definitionOf(row, collection), failure, row.teamARule ? teamARule() : ListRestriction());
                EXPECT_EQ(failure, row.failure);
                EXPECT_EQ(ids, row.expected);
            }
        }
    }
}

// Takes each engine through the same steps in a fixed order. The two commits that must fail come
// first and may leave nothing behind, because the combined commit and the final queries count on
// the fixture's values, such as d01's number being 1.
TEST_F(EngineBehaviourTable, EveryEngineAppliesACommitsPreconditionsTransformsAndDeletesAlike)
{
    const QString d01 = kEveryField + QStringLiteral("/d01");
    const QString d02 = kEveryField + QStringLiteral("/d02");
    const QString d03 = kEveryField + QStringLiteral("/d03");
    const QString added = kEveryField + QStringLiteral("/d11");
    for (auto &[name, engine] : engines_) {
        SCOPED_TRACE(name);
        // The version is read from the engine under test rather than written into the table, so
        // the test assumes nothing about how an engine numbers its versions.
        const qint64 seen = getDoc(*engine, d01)->version;

        // A precondition on a document that changed since: nothing of the commit lands.
        Mutation stale;
        stale.kind = Mutation::Kind::Verify;
        stale.path = ResourcePath::document(d01);
        // A number 1000 ahead cannot match the version just read, so the check must fail without
        // another write having to happen first. The second mutation is valid by itself, and its
        // absence afterwards shows that the commit failed as a whole.
        stale.expectedVersion = seen + 1000;
        EXPECT_EQ(failureCode([&] { engine->commit({stale, setDoc(added, {})}, QStringLiteral("owner"), {}); }), QString::fromLatin1(codes::kAborted));
        EXPECT_FALSE(getDoc(*engine, added));

        // An update of a missing document fails alone.
        Mutation missing;
        missing.kind = Mutation::Kind::Update;
        missing.path = ResourcePath::document(kEveryField + QStringLiteral("/none"));
        missing.updates = {{FieldPath::fromDotted(key("n")), qint64(1)}};
        EXPECT_EQ(failureCode([&] { engine->commit({missing}, QStringLiteral("owner"), {}); }), QString::fromLatin1(codes::kNotFound));

        // A precondition that holds, transforms, a merge, a delete and a create in one commit.
        Mutation verify = stale;
        verify.expectedVersion = seen;
        // Updates the document that the same commit also verifies. The number goes from 1 to 11,
        // the tags from x, y to x, y, w, and the field "at" is new.
        Mutation bump;
        bump.kind = Mutation::Kind::Update;
        bump.path = ResourcePath::document(d01);
        bump.updates = {{FieldPath::fromDotted(key("n")), FieldValue::increment(qint64(10))},
                        {FieldPath::fromDotted(key("tags")), FieldValue::arrayUnion(strings({"w"}))},
                        {FieldPath::fromDotted(key("at")), FieldValue::serverTimestamp()}};
        Mutation merge = setDoc(d02, MapValue{{key("team"), key("m")}});
        // The mask limits the write to the team, so d02's number must still be 2 afterwards.
        merge.mergeMask = std::vector<FieldPath>{FieldPath::fromDotted(key("team"))};
        Mutation remove;
        remove.kind = Mutation::Kind::Delete;
        remove.path = ResourcePath::document(d03);
        const DocumentEngine::CommitResult result =
            engine->commit({verify, bump, merge, remove, setDoc(added, MapValue{{key("n"), qint64(11)}})}, QStringLiteral("writer"), {});
        EXPECT_TRUE(result.applied);

        const std::optional<StoredDocument> bumped = getDoc(*engine, d01);
        ASSERT_TRUE(bumped);
        EXPECT_EQ(bumped->fields.at(key("n")), Value(qint64(11)));
        EXPECT_EQ(bumped->fields.at(key("tags")), Value(strings({"x", "y", "w"})));
        EXPECT_TRUE(bumped->fields.at(key("at")).isTimestamp());
        // The server timestamp must be the very time the document records as its update, not a
        // second reading of the clock.
        EXPECT_EQ(bumped->fields.at(key("at")).toTimestamp(), bumped->updateTime);
        // An update by "writer" leaves the creator as it was; only the document created in this
        // commit, d11, names "writer".
        EXPECT_EQ(bumped->createdBy, QStringLiteral("owner"));
        // Only a change of version is required, not a particular next number.
        EXPECT_NE(bumped->version, seen);
        const std::optional<StoredDocument> merged = getDoc(*engine, d02);
        ASSERT_TRUE(merged);
        EXPECT_EQ(merged->fields.at(key("team")), Value(key("m")));
        EXPECT_EQ(merged->fields.at(key("n")), Value(qint64(2)));
        EXPECT_FALSE(getDoc(*engine, d03));
        EXPECT_EQ(getDoc(*engine, added)->createdBy, QStringLiteral("writer"));

        // The index rows followed: the queries find the documents as they are now.
        QueryDefinition byNumber;
        byNumber.collection = ResourcePath::collection(kEveryField);
        byNumber.filters = {where("n", Op::GreaterThanOrEqual, qint64(9))};
        QString failure;
        // The number 9 comes first, then d01 and d11, which both hold 11 and are settled by id. A
        // row left over from d01's old number would fail here, since 1 is below the bound.
        EXPECT_EQ(answer(*engine, byNumber, failure), QStringList({"d09", "d01", "d11"}));
        byNumber.filters = {where("tags", Op::ArrayContains, key("w"))};
        EXPECT_EQ(answer(*engine, byNumber, failure), QStringList({"d01"}));
        byNumber.filters = {where("team", Op::In, strings({"a", "m"}))};
        // d02 is found under its new team m, and d03, once in team a, is gone with its delete. The
        // ids come in document order because "in" does not order by its field.
        EXPECT_EQ(answer(*engine, byNumber, failure), QStringList({"d01", "d02", "d06", "d09"}));
    }
}
