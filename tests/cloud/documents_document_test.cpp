/*
 * Puts single documents through set, merge, update, field transforms, id checks, deletion and the
 * log of writes, and runs the same cases for each mode that allModes() gives. A test writes
 * through a reference, with succeed() or failure() judging the outcome, and then reads the
 * document back to compare all of it, so that a field left over shows as well as one that is lost.
 * Refused writes are followed by a read showing that no document came into being. The last test
 * sets a member's handle against the operator's handle on the same store.
 */
#include "tests/cloud/backend_testbed.h"

#include "cloud/documents/auto_id.h"

#include <QRegularExpression>

using namespace cloud;
using namespace storetest;
using namespace backendtest;

namespace {

class FirestoreDocuments : public FirmFixture {
protected:
    MapValue read(const QString &path) { return value(db().doc(path).get()).data(); }
};

} // namespace

TEST_P(FirestoreDocuments, SetReplacesAndMergeKeepsWhatItDoesNotName)
{
    // The steps of this test build on one document, so their order matters: each expectation
    // includes what the earlier writes left behind.
    const DocumentReference ref = db().doc(QStringLiteral("offers/o1"));
    succeed(ref.set({{"a", 1}, {"nested", MapValue{{"x", 1}, {"y", 2}}}, {"gone", true}}));

    // A merge goes down into maps: nested held x 1 and y 2, the write names y and z, and the
    // result is x 1, y 3, z 4.
    succeed(ref.set({{"nested", MapValue{{"y", 3}, {"z", 4}}}, {"b", "new"}}, SetOptions::merge()));
    EXPECT_EQ(Value(read("offers/o1")),
              Value(MapValue{{"a", 1}, {"gone", true}, {"b", "new"}, {"nested", MapValue{{"x", 1}, {"y", 3}, {"z", 4}}}}));

    // Only the listed field merges, and a listed map replaces the stored one whole.
    succeed(ref.set({{"nested", MapValue{{"only", 1}}}, {"b", "ignored"}}, SetOptions::mergeFields({"nested"})));
    EXPECT_EQ(Value(read("offers/o1")), Value(MapValue{{"a", 1}, {"gone", true}, {"b", "new"}, {"nested", MapValue{{"only", 1}}}}));

    // Under merge a delete sentinel takes the field out of the stored document; without merge the
    // same sentinel is refused, as the test of misplaced sentinels shows.
    succeed(ref.set({{"gone", FieldValue::deleteField()}}, SetOptions::merge()));
    EXPECT_FALSE(value(ref.get()).contains(QStringLiteral("gone")));

    // Without options the write replaces the whole document, so a, b and nested must all be gone.
    succeed(ref.set({{"fresh", 1}}));
    EXPECT_EQ(Value(read("offers/o1")), Value(MapValue{{"fresh", 1}}));
}

TEST_P(FirestoreDocuments, UpdateFollowsDottedPathsAndNeedsTheDocument)
{
    const DocumentReference ref = db().doc(QStringLiteral("orders/o1"));
    // Unlike set, update does not create a document: it fails, and the read after it still finds
    // nothing.
    EXPECT_EQ(failure(ref.update({{"a", 1}})), QStringLiteral("not-found"));
    EXPECT_FALSE(value(ref.get()).exists());

    succeed(ref.set({{"hold", MapValue{{"reason", "other"}, {"notes", "x"}}}, {"plain", 5}, {"scalar", 1}}));
    // A dotted key touches one leaf and leaves its siblings, builds the maps missing on the way
    // (deep.new), and puts a map in place of a plain value it has to pass through (scalar was 1).
    // The undotted key plain replaces its value whole.
    succeed(ref.update({{"hold.reason", "paymentNotMade"},
                        {"hold.notes", FieldValue::deleteField()},
                        {"deep.new.leaf", true},
                        {"scalar.child", 2},
                        {"plain", MapValue{{"replaced", true}}}}));
    EXPECT_EQ(Value(read("orders/o1")), Value(MapValue{{"hold", MapValue{{"reason", "paymentNotMade"}}},
                                                       {"deep", MapValue{{"new", MapValue{{"leaf", true}}}}},
                                                       {"scalar", MapValue{{"child", 2}}},
                                                       {"plain", MapValue{{"replaced", true}}}}));

    // A field name holding a dot is reachable through an explicit path.
    succeed(ref.update({{FieldPath(QStringList{"a.b"}), 1}}));
    EXPECT_EQ(value(ref.get()).get(FieldPath(QStringList{"a.b"})), Value(1));

    // One path is the beginning of the other, so the result would depend on which was applied
    // first; the whole update is refused.
    EXPECT_EQ(failure(ref.update({{"hold", 1}, {"hold.reason", 2}})), QStringLiteral("invalid-argument"));
}

TEST_P(FirestoreDocuments, TransformsResolveAtCommit)
{
    const DocumentReference ref = db().doc(QStringLiteral("counters/c"));
    succeed(ref.set({{"n", 5}, {"d", 1.5}, {"s", "text"}, {"tags", ArrayValue{"a", "b", "a"}}, {"max", std::numeric_limits<qint64>::max()}}));
    // Read before the update goes out, so the committed time can be equal to it but not earlier.
    const Timestamp before = Timestamp::now();
    succeed(ref.update({{"n", FieldValue::increment(2)},
                        {"d", FieldValue::increment(1)},
                        {"s", FieldValue::increment(3)},
                        {"missing", FieldValue::increment(0.5)},
                        {"max", FieldValue::increment(1)},
                        {"tags", FieldValue::arrayRemove({"a"})},
                        {"union", FieldValue::arrayUnion({1, 1.0, 1})},
                        {"at", FieldValue::serverTimestamp()}}));
    const DocumentSnapshot snap = value(ref.get());
    EXPECT_EQ(snap.get(QStringLiteral("n")), Value(7));
    EXPECT_EQ(snap.get(QStringLiteral("d")), Value(2.5));
    EXPECT_EQ(snap.get(QStringLiteral("s")), Value(3)); // not a number: the operand replaces it
    EXPECT_EQ(snap.get(QStringLiteral("missing")), Value(0.5));
    // Adding 1 to the largest 64-bit integer stays at that value instead of wrapping round to a
    // negative one.
    EXPECT_EQ(snap.get(QStringLiteral("max")), Value(std::numeric_limits<qint64>::max()));
    // The stored array was a, b, a: arrayRemove takes out every equal element, not just the first.
    EXPECT_EQ(snap.get(QStringLiteral("tags")), Value(ArrayValue{"b"}));
    // The union starts from a missing field. The second integer 1 is dropped as a duplicate, while
    // 1.0 stays beside it because a double and an integer are different elements here.
    EXPECT_EQ(snap.get(QStringLiteral("union")), Value(ArrayValue{1, 1.0}));
    ASSERT_TRUE(snap.get(QStringLiteral("at")).isTimestamp());
    EXPECT_GE(snap.get(QStringLiteral("at")).toTimestamp(), before);

    // The array holds b by now, so b keeps its place and only c is appended.
    succeed(ref.update({{"tags", FieldValue::arrayUnion({"b", "c"})}}));
    EXPECT_EQ(value(ref.get()).get(QStringLiteral("tags")), Value(ArrayValue{"b", "c"}));
}

TEST_P(FirestoreDocuments, MisplacedSentinelsAndBadDataAreRefused)
{
    const DocumentReference ref = db().doc(QStringLiteral("x/y"));
    EXPECT_EQ(failure(ref.set({{"a", FieldValue::deleteField()}})), QStringLiteral("invalid-argument"));
    // A server timestamp is allowed as a field's value but not as an element inside an array.
    EXPECT_EQ(failure(ref.set({{"a", ArrayValue{FieldValue::serverTimestamp()}}})), QStringLiteral("invalid-argument"));
    EXPECT_EQ(failure(ref.set({{"", 1}})), QStringLiteral("invalid-argument"));
    // Wraps the number in 25 maps, one inside the next, to go past the nesting a document may
    // have.
    Value deep = 1;
    for (int i = 0; i < 25; ++i)
        deep = MapValue{{"m", deep}};
    EXPECT_EQ(failure(ref.set({{"deep", deep}})), QStringLiteral("invalid-argument"));
    EXPECT_FALSE(value(ref.get()).exists());
}

TEST_P(FirestoreDocuments, IdsThatCouldReachAnotherDocumentAreRefused)
{
    const CollectionReference users = db().collection(QStringLiteral("companies/c1/users"));
    // In turn: no id, a separator, a climb to a parent, the two dot names, a reserved name, one
    // character too many, a tab and the delete character.
    for (const QString &bad : {QString(), QStringLiteral("a/b"), QStringLiteral("../c2"), QStringLiteral("."), QStringLiteral(".."),
                               QStringLiteral("__name__"), QString(1501, QLatin1Char('x')), QStringLiteral("a\tb"),
                               QString(QChar(0x7f))}) {
        try {
            // The refusal comes as an exception while the reference is being made, before any read
            // or write is asked for; getting past this line is the failure.
            users.doc(bad);
            ADD_FAILURE() << "accepted id " << bad.left(20).toStdString();
        } catch (const BackEndException &e) {
            EXPECT_EQ(e.code(), QStringLiteral("invalid-argument"));
        }
    }
    EXPECT_THROW(db().doc(QStringLiteral("companies")), BackEndException);          // a collection
    EXPECT_THROW(db().collection(QStringLiteral("companies/c1")), BackEndException); // a document
    // If the empty segment were skipped, companies/users would be left, which is a well-formed
    // document path, so the doubled slash has to be refused.
    EXPECT_THROW(db().doc(QStringLiteral("companies//users")), BackEndException);
    // The longest id still accepted, one character shorter than the 1501 refused above; together
    // they pin the limit from both sides.
    EXPECT_EQ(users.doc(QString(1500, QLatin1Char('x'))).id().size(), 1500);
}

TEST_P(FirestoreDocuments, GeneratedIdsAreTwentyLettersOrDigits)
{
    const DocumentReference added = value(db().collection(QStringLiteral("offers")).add({{"n", 1}}));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Za-z0-9]{20}$")).match(added.id()).hasMatch());
    EXPECT_EQ(value(added.get()).get(QStringLiteral("n")), Value(1));
    EXPECT_NE(AutoId::generate(), AutoId::generate());
}

TEST_P(FirestoreDocuments, DeletingRemovesTheDocumentAndIsIdempotent)
{
    const DocumentReference ref = db().doc(QStringLiteral("offers/o1"));
    succeed(ref.set({{"a", 1}}));
    succeed(ref.deleteDocument());
    // The document is already gone, and deleting it again still succeeds.
    succeed(ref.deleteDocument());
    EXPECT_FALSE(value(ref.get(GetOptions{Source::Server})).exists());
}

// The store's log of writes belongs to the back end (its caches of what it read): the handle
// without rules reads it, a member's handle gets none, embedded or over the wire, since the log
// names documents the member may not see.
TEST_P(FirestoreDocuments, OnlyTheHandleWithoutRulesReadsTheLogOfWrites)
{
    EXPECT_FALSE(db().handle().changesSince(0).has_value());
    EXPECT_FALSE(db().handle().latestSequence().has_value());

    const DocumentStore &maintenance = operatorStore();
    // The starting mark: everything asked for below is counted from here, so writes made while the
    // fixture was set up stay out of the list.
    const std::optional<qint64> before = maintenance.latestSequence();
    ASSERT_TRUE(before.has_value());
    succeed(db().doc(QStringLiteral("logged/a")).set({{"n", 1}}));
    succeed(db().doc(QStringLiteral("logged/b")).set({{"n", 1}}));
    succeed(db().doc(QStringLiteral("logged/a")).deleteDocument());

    const std::optional<DocumentStore::ChangeLog> changes = maintenance.changesSince(*before);
    ASSERT_TRUE(changes.has_value());
    EXPECT_TRUE(changes->complete);
    // Only this test's collection: the back end may write elsewhere meanwhile.
    const QString a = operatorDb().doc(QStringLiteral("logged/a")).path();
    const QString b = operatorDb().doc(QStringLiteral("logged/b")).path();
    QStringList paths;
    for (const ResourcePath &path : changes->paths) {
        if (path.parent() == ResourcePath::document(a).parent())
            paths << path.toString();
    }
    // One entry for each write in the order of the commits. A deletion counts as a write, and a is
    // listed twice instead of being folded into one entry.
    EXPECT_EQ(paths, QStringList({a, b, a}));
    EXPECT_EQ(changes->latest, maintenance.latestSequence());
    EXPECT_GT(changes->latest, *before);
    // Nothing since the newest write.
    EXPECT_TRUE(maintenance.changesSince(changes->latest)->paths.empty());
    // With nothing newer, the mark handed back is the one passed in, so a caller can keep asking
    // from it.
    EXPECT_EQ(maintenance.changesSince(changes->latest)->latest, changes->latest);
}

INSTANTIATE_TEST_SUITE_P(Modes, FirestoreDocuments, allModes(), modeName);
