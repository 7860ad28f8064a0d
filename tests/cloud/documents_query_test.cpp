/*
 * Seeds one collection with a document for each kind of value, then checks which ids a query
 * returns, in what order, how many it counts and which queries it refuses. The fixture writes the
 * documents in a single batch before a test body runs, and the tests build on a fresh query over
 * that collection. Most expectations compare plain id lists, so the order of a result is part of
 * the check unless a test sorts it first. The same tests run once per parameter, so the backends
 * behind the modes must answer alike.
 */
#include "tests/cloud/backend_testbed.h"

using namespace cloud;
using namespace storetest;
using namespace backendtest;
using Op = Query::Operator;

namespace {

// Keeps the order of the snapshot. The ordering and cursor tests depend on that, while the
// operator test sorts the list itself.
QStringList ids(const QuerySnapshot &snapshot)
{
    QStringList out;
    for (const DocumentSnapshot &doc : snapshot.docs())
        out.append(doc.id());
    return out;
}

class FirestoreQueries : public FirmFixture {
protected:
    void SetUp() override
    {
        // A skip or fatal failure in the base SetUp only leaves that function, so the state is
        // tested again here before the database is used.
        FirmFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        const CollectionReference items = db().collection(QStringLiteral("items"));
        WriteBatch batch = db().batch();
        // One document per kind of value in "v", plus arrays in "tags" and a nested field.
        batch.set(items.doc("null"), {{"v", Value()}, {"tags", ArrayValue{}}});
        batch.set(items.doc("false"), {{"v", false}});
        batch.set(items.doc("nan"), {{"v", std::nan("")}});
        // int1 and dbl1 hold 1 and 1.0, which compare as equal but sit in two documents. They
        // provide the tie that the ordering and cursor tests split by document id.
        batch.set(items.doc("int1"), {{"v", 1}, {"tags", ArrayValue{"red", "blue"}}, {"m", MapValue{{"k", 2}}}});
        batch.set(items.doc("dbl1"), {{"v", 1.0}, {"tags", ArrayValue{"blue"}}, {"m", MapValue{{"k", 1}}}});
        // The tags mix text with a number, so this document answers both a text search for "ree"
        // and an array-contains for 1.0.
        batch.set(items.doc("int5"), {{"v", 5}, {"tags", ArrayValue{"green", 1}}});
        batch.set(items.doc("time"), {{"v", Timestamp::fromMicrosecondsSinceEpoch(7)}});
        batch.set(items.doc("str"), {{"v", "b"}});
        batch.set(items.doc("arr"), {{"v", ArrayValue{"red"}}});
        batch.set(items.doc("map"), {{"v", MapValue{{"k", 1}}}});
        // Has no "v", so it must stay out of any filter or order on "v", yet it still counts in
        // the unfiltered collection.
        batch.set(items.doc("none"), {{"other", 1}});
        succeed(batch.commit());
    }

    QStringList run(const Query &query) { return ids(value(query.get())); }
    Query items() { return db().collection(QStringLiteral("items")); }
};

} // namespace

TEST_P(FirestoreQueries, EveryOperatorMatchesOnlyItsTypeAndNeverAMissingField)
{
    struct Case {
        const char *name;
        Query query;
        QStringList expected; // sorted by id
    };
    const Query q = items();
    // Worked example: "!= 1" starts from eleven documents, loses "none" for want of the field and
    // both int1 and dbl1 because 1.0 equals 1, and leaves eight. Not-in with 1 and "b" also loses
    // "str" and leaves seven, whereas a null in the not-in list empties the result. The document
    // id filter takes a bare id as well as a path such as "items/map".
    const std::vector<Case> cases = {
        {"== numeric across int and double", q.where("v", Op::Equal, 1), {"dbl1", "int1"}},
        {"== null", q.where("v", Op::Equal, Value()), {"null"}},
        {"== NaN", q.where("v", Op::Equal, std::nan("")), {"nan"}},
        {"== array", q.where("v", Op::Equal, ArrayValue{"red"}), {"arr"}},
        {"== map", q.where("v", Op::Equal, MapValue{{"k", 1}}), {"map"}},
        {"!= skips missing fields", q.where("v", Op::NotEqual, 1), {"arr", "false", "int5", "map", "nan", "null", "str", "time"}},
        {"< numbers only, never NaN", q.where("v", Op::LessThan, 5), {"dbl1", "int1"}},
        {"<= numbers only", q.where("v", Op::LessThanOrEqual, 5), {"dbl1", "int1", "int5"}},
        {"> numbers only", q.where("v", Op::GreaterThan, 1), {"int5"}},
        {">= numbers only", q.where("v", Op::GreaterThanOrEqual, 1.0), {"dbl1", "int1", "int5"}},
        {"> string", q.where("v", Op::GreaterThan, "a"), {"str"}},
        {"< timestamp", q.where("v", Op::LessThan, Timestamp::fromMicrosecondsSinceEpoch(8)), {"time"}},
        {"> false", q.where("v", Op::GreaterThanOrEqual, false), {"false"}},
        {"in", q.where("v", Op::In, ArrayValue{5, "b", Value()}), {"int5", "null", "str"}},
        {"text in a string", q.where("v", Op::ContainsText, "b"), {"str"}},
        {"text in an array's strings", q.where("tags", Op::ContainsText, "ree"), {"int5"}},
        {"one of several texts", q.where("tags", Op::ContainsText, ArrayValue{"lu", "ree"}), {"dbl1", "int1", "int5"}},
        {"not-in", q.where("v", Op::NotIn, ArrayValue{1, "b"}), {"arr", "false", "int5", "map", "nan", "null", "time"}},
        {"not-in with null matches nothing", q.where("v", Op::NotIn, ArrayValue{Value()}), {}},
        {"array-contains", q.where("tags", Op::ArrayContains, "blue"), {"dbl1", "int1"}},
        {"array-contains numeric", q.where("tags", Op::ArrayContains, 1.0), {"int5"}},
        {"array-contains-any", q.where("tags", Op::ArrayContainsAny, ArrayValue{"red", "green"}), {"int1", "int5"}},
        {"nested field", q.where("m.k", Op::GreaterThan, 1), {"int1"}},
        {"two filters", q.where("v", Op::Equal, 1).where("tags", Op::ArrayContains, "red"), {"int1"}},
        {"document id", q.where(FieldPath::documentId(), Op::In, ArrayValue{"str", "items/map"}), {"map", "str"}},
    };
    for (const Case &c : cases) {
        // An inequality returns its documents in value order, so sorting lets each row state its
        // matches alone. Order has its own test.
        QStringList got = run(c.query);
        got.sort();
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

TEST_P(FirestoreQueries, OrderingFollowsTheCrossTypeOrderAndDropsDocumentsWithoutTheField)
{
    // Ten of the eleven documents come back, since "none" lacks the field. NaN sorts before the
    // other numbers, and the tie between 1.0 and 1 puts dbl1 before int1.
    EXPECT_EQ(run(items().orderBy("v")),
              QStringList({"null", "false", "nan", "dbl1", "int1", "int5", "time", "str", "arr", "map"}));
    EXPECT_EQ(run(items().orderBy("v", Query::Direction::Descending)),
              QStringList({"map", "arr", "str", "time", "int5", "int1", "dbl1", "nan", "false", "null"}));
    // Ties break on the document id, in the direction of the last key.
    EXPECT_EQ(run(items().where("v", Op::Equal, 1).orderBy("v", Query::Direction::Descending)), QStringList({"int1", "dbl1"}));
    // An inequality alone orders by its field.
    EXPECT_EQ(run(items().where("v", Op::GreaterThan, 0)), QStringList({"dbl1", "int1", "int5"}));
    // Only dbl1 and int1 have "m.k", with 1 and 2, so the other nine documents drop out whatever
    // their "v" is.
    EXPECT_EQ(run(items().orderBy("m.k").orderBy("v")), QStringList({"dbl1", "int1"}));
    // An inequality on another field than the order filters the ordered documents.
    EXPECT_EQ(run(items().where("v", Op::GreaterThan, 0).orderBy("m.k")), QStringList({"dbl1", "int1"}));
    // The filter leaves int5 alone, and the order then drops it because it has no "m.k".
    EXPECT_EQ(run(items().where("v", Op::GreaterThan, 1).orderBy("m.k")), QStringList());
}

TEST_P(FirestoreQueries, ACountIsTheResultsSizeWithoutItsLimit)
{
    // Includes "none", because without a filter or order no field has to exist.
    EXPECT_EQ(value(items().count()), 11);
    EXPECT_EQ(value(items().where("v", Op::GreaterThan, 0).count()), 3);
    // The limit of 1 is ignored but the order is not: of the three documents above 0, int5 has no
    // "m.k", which leaves 2.
    EXPECT_EQ(value(items().where("v", Op::GreaterThan, 0).orderBy("m.k").limit(1).count()), 2);
    EXPECT_EQ(value(items().where("tags", Op::ContainsText, ArrayValue{"lu", "ree"}).count()), 3);
    EXPECT_EQ(value(items().where("tags", Op::ArrayContains, "nothing").count()), 0);
}

TEST_P(FirestoreQueries, CursorsAndLimitsCutTheOrderedResult)
{
    // The base for the cursor cases: three numbers, two of them tied at 1. NaN is a number too but
    // does not pass the range filter.
    const Query byV = items().where("v", Op::GreaterThanOrEqual, 0).orderBy("v");
    EXPECT_EQ(run(byV), QStringList({"dbl1", "int1", "int5"}));
    EXPECT_EQ(run(byV.limit(2)), QStringList({"dbl1", "int1"}));
    EXPECT_EQ(run(byV.limitToLast(2)), QStringList({"int1", "int5"}));
    // A cursor with the value alone covers the whole tie, so startAt keeps both documents holding
    // 1 and startAfter skips both.
    EXPECT_EQ(run(byV.startAt({1})), QStringList({"dbl1", "int1", "int5"}));
    EXPECT_EQ(run(byV.startAfter({1})), QStringList({"int5"}));
    EXPECT_EQ(run(byV.endAt({1})), QStringList({"dbl1", "int1"}));
    EXPECT_EQ(run(byV.endBefore({5})), QStringList({"dbl1", "int1"}));
    // The second cursor value is compared with the document id, the implicit last key, so dbl1
    // falls before the start.
    EXPECT_EQ(run(byV.startAt({1, "int1"})), QStringList({"int1", "int5"}));

    // A snapshot cursor carries the document id, so equal values split exactly at it.
    const DocumentSnapshot dbl1 = value(db().doc(QStringLiteral("items/dbl1")).get());
    EXPECT_EQ(run(byV.startAfter(dbl1)), QStringList({"int1", "int5"}));
    EXPECT_EQ(run(byV.endBefore(dbl1)), QStringList());
    EXPECT_EQ(run(byV.startAfter(dbl1).limit(1)), QStringList({"int1"}));

    const Query desc = items().orderBy("v", Query::Direction::Descending);
    // In descending order the start is the higher value: 5 down to 1 gives int5, int1, dbl1. The
    // last two of these stay in query order and are not reversed.
    EXPECT_EQ(run(desc.startAt({5}).endAt({1}).limitToLast(2)), QStringList({"int1", "dbl1"}));
    EXPECT_EQ(run(items().limit(3)), QStringList({"arr", "dbl1", "false"}));
}

TEST_P(FirestoreQueries, InvalidCombinationsAreRefused)
{
    const Query q = items();
    // The list is built outside any check, so building an invalid query must not throw; the
    // refusal is read from get(). The cursor row gives three values to an order on "v", which has
    // room for two: the field and the document id.
    const std::vector<std::pair<const char *, Query>> cases = {
        {"two inequality fields", q.where("v", Op::GreaterThan, 1).where("w", Op::LessThan, 2)},
        {"text in a number", q.where("v", Op::ContainsText, 1)},
        {"text in an empty list", q.where("v", Op::ContainsText, ArrayValue{})},
        {"two text filters", q.where("v", Op::ContainsText, "a").where("w", Op::ContainsText, "b")},
        {"text in the document id", q.where(FieldPath::documentId(), Op::ContainsText, "a")},
        {"range on null", q.where("v", Op::LessThan, Value())},
        {"empty in", q.where("v", Op::In, ArrayValue{})},
        {"in needs a list", q.where("v", Op::In, 1)},
        {"31 values", q.where("v", Op::In, ArrayValue(31, Value(1)))},
        {"two array filters", q.where("a", Op::ArrayContains, 1).where("b", Op::ArrayContainsAny, ArrayValue{1})},
        {"in and not-in", q.where("a", Op::In, ArrayValue{1}).where("b", Op::NotIn, ArrayValue{1})},
        {"not-in and !=", q.where("a", Op::NotIn, ArrayValue{1}).where("a", Op::NotEqual, 2)},
        {"limitToLast without order", q.limitToLast(1)},
        {"zero limit", q.limit(0)},
        {"cursor longer than the order", q.orderBy("v").startAt({1, "a", 3})},
        {"sentinel in a filter", q.where("v", Op::Equal, FieldValue::serverTimestamp())},
    };
    for (const auto &[name, query] : cases)
        EXPECT_EQ(failure(query.get()), QStringLiteral("invalid-argument")) << name;
}

TEST_P(FirestoreQueries, LargeValuesStillMatchExactlyThroughCutIndexKeys)
{
    // Index keys keep a prefix of long values; documents sharing it must still be told apart.
    const QString prefix(2000, QLatin1Char('p'));
    // A collection of its own, filled out of order, so that neither the seeded items nor the order
    // of writing can explain a result.
    const CollectionReference big = db().collection(QStringLiteral("big"));
    succeed(big.doc("b").set({{"s", QString(prefix + "b")}}));
    succeed(big.doc("a").set({{"s", QString(prefix + "a")}}));
    succeed(big.doc("c").set({{"s", QString(prefix + "c")}}));
    EXPECT_EQ(run(big.where("s", Op::Equal, QString(prefix + "b"))), QStringList({"b"}));
    // The limit has to count exact matches. If "a", which shares the 2000-character prefix, used
    // up the single place before its full value was compared, "b" would be lost.
    EXPECT_EQ(run(big.where("s", Op::GreaterThan, QString(prefix + "a")).limit(1)), QStringList({"b"}));
    EXPECT_EQ(run(big.orderBy("s", Query::Direction::Descending).limit(2)), QStringList({"c", "b"}));
}

// A TEST_P body runs only through an instantiation; this one repeats the tests above for each
// value of allModes() and names them with modeName.
INSTANTIATE_TEST_SUITE_P(Modes, FirestoreQueries, allModes(), modeName);
