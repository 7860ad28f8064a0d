/*
 * Checks what listeners deliver: the first snapshot, the change list of later commits, silence
 * when nothing relevant changed, and the end of delivery after removal. A recorder turns each
 * query snapshot into plain strings, and the tests wait until enough snapshots have arrived before
 * comparing. Fixed scenarios spell out the expected indexes, and a long run of random writes
 * compares each listener with the same query read afresh. All of it runs once for each mode that
 * allModes() gives.
 */
#include "tests/cloud/backend_testbed.h"

#include "tests/support/test_support.h"

#include <QProcess>

#include <memory>
#include <random>

using namespace cloud;
using namespace storetest;
using namespace backendtest;

namespace {

// What a query listener delivered, one entry per snapshot.
struct Recorded {
    QStringList ids;
    QStringList changes; // "added b -1>0", "modified a 0>1", "removed c 2>-1"
    QStringList contents; // each document's id and fields, in order
};

// Only strings and integers are told apart from nothing else here: any value that is not a string
// is read as an integer, which is all these tests store in the documents they compare.
QString contentOf(const DocumentSnapshot &doc)
{
    QStringList fields;
    for (const auto &[key, value] : doc.data())
        fields.append(key + QLatin1Char('=') + (value.isString() ? value.toString() : QString::number(value.toInteger())));
    return doc.id() + QLatin1Char('{') + fields.join(QLatin1Char(',')) + QLatin1Char('}');
}

// The callbacks keep a pointer to this object, so it must stay at one address while it listens.
class QueryRecorder {
public:
    explicit QueryRecorder(const Query &query)
    {
        registration = query.addSnapshotListener(
            [this](const QuerySnapshot &snapshot) {
                Recorded r;
                for (const DocumentSnapshot &doc : snapshot.docs()) {
                    r.ids.append(doc.id());
                    r.contents.append(contentOf(doc));
                }
                for (const DocumentChange &c : snapshot.docChanges()) {
                    const char *type = c.type() == DocumentChange::Type::Added ? "added" : (c.type() == DocumentChange::Type::Modified ? "modified" : "removed");
                    // An index of -1 means the document was not in the list before, or is not in
                    // it afterwards.
                    r.changes.append(QStringLiteral("%1 %2 %3>%4").arg(QLatin1String(type), c.document().id()).arg(c.oldIndex()).arg(c.newIndex()));
                }
                snapshots.push_back(r);
            },
            [this](const BackEndException &e) { errors.append(e.code()); });
    }

    // Is also satisfied by more snapshots than asked for, so a test that allows no extra ones has
    // to compare the size itself.
    bool waitFor(size_t count) { return testsupport::waitUntil([&] { return snapshots.size() >= count; }); }

    std::vector<Recorded> snapshots;
    QStringList errors;
    // Declared after the lists the callbacks fill, so it is destroyed before them.
    ListenerRegistration registration;
};

class FirestoreListeners : public FirmFixture {
protected:
    CollectionReference items() { return db().collection(QStringLiteral("items")); }
};

} // namespace

TEST_P(FirestoreListeners, QuerySnapshotsCarryTheChangeListOfEachCommit)
{
    succeed(items().doc("a").set({{"group", "x"}, {"n", 1}}));
    succeed(items().doc("b").set({{"group", "x"}, {"n", 2}}));
    succeed(items().doc("c").set({{"group", "x"}, {"n", 3}}));
    succeed(items().doc("other").set({{"group", "y"}, {"n", 0}}));

    QueryRecorder rec(items().where("group", Query::Operator::Equal, "x").orderBy("n"));
    ASSERT_TRUE(rec.waitFor(1));
    EXPECT_EQ(rec.snapshots[0].ids, QStringList({"a", "b", "c"}));
    EXPECT_EQ(rec.snapshots[0].changes, QStringList({"added a -1>0", "added b -1>1", "added c -1>2"}));

    // Writes that do not touch the result give no snapshot: the next one holds only the move.
    succeed(items().doc("other").update({{"n", 9}}));
    succeed(db().doc(QStringLiteral("elsewhere/z")).set({{"group", "x"}}));
    succeed(items().doc("a").set({{"group", "x"}, {"n", 1}})); // same data again
    succeed(items().doc("a").update({{"n", 5}}));
    ASSERT_TRUE(rec.waitFor(2));
    EXPECT_EQ(rec.snapshots[1].ids, QStringList({"b", "c", "a"}));
    // Taking a out of a, b, c at 0 and putting it back at 2 gives b, c, a; the new index counts
    // the list after the removal.
    EXPECT_EQ(rec.snapshots[1].changes, QStringList({"modified a 0>2"}));

    // One batch: a removal, an addition and a modification, indexed as if applied in turn.
    WriteBatch batch = db().batch();
    batch.update(items().doc("b"), {{"group", "y"}});
    batch.set(items().doc("d"), {{"group", "x"}, {"n", 0}});
    batch.update(items().doc("c"), {{"n", 6}});
    succeed(batch.commit());
    ASSERT_TRUE(rec.waitFor(3));
    EXPECT_EQ(rec.snapshots[2].ids, QStringList({"d", "a", "c"}));
    // From b, c, a: removing b at 0 leaves c, a; adding d at 0 gives d, c, a; then c, now at 1
    // with n 6, moves behind a to 2, which gives d, a, c.
    EXPECT_EQ(rec.snapshots[2].changes, QStringList({"removed b 0>-1", "added d -1>0", "modified c 1>2"}));

    succeed(items().doc("a").deleteDocument());
    ASSERT_TRUE(rec.waitFor(4));
    EXPECT_EQ(rec.snapshots[3].changes, QStringList({"removed a 1>-1"}));
    // Exactly four: the writes that left the result alone, and the repeated one with the same
    // data, added none.
    EXPECT_EQ(rec.snapshots.size(), 4u);
    EXPECT_TRUE(rec.errors.isEmpty());
}

TEST_P(FirestoreListeners, LimitedQueriesRefillFromBeyondThePage)
{
    for (int i = 1; i <= 4; ++i)
        succeed(items().doc(QStringLiteral("i%1").arg(i)).set({{"n", i}}));
    QueryRecorder rec(items().orderBy("n", Query::Direction::Descending).limit(2));
    ASSERT_TRUE(rec.waitFor(1));
    EXPECT_EQ(rec.snapshots[0].ids, QStringList({"i4", "i3"}));

    succeed(items().doc("i1").update({{"n", 0}})); // below the page
    // With i4 gone the page has a free place, and i2, which the listener had not delivered before,
    // must come in from beyond the limit.
    succeed(items().doc("i4").deleteDocument());
    ASSERT_TRUE(rec.waitFor(2));
    EXPECT_EQ(rec.snapshots[1].ids, QStringList({"i3", "i2"}));
    // The removal comes first and leaves i3 alone at 0, so i2 enters at 1.
    EXPECT_EQ(rec.snapshots[1].changes, QStringList({"removed i4 0>-1", "added i2 -1>1"}));
}

// Listeners bring their result up to date from the changed documents alone. Whatever a run of
// writes and deletes does, each listener's result, and the previous one with the change list
// applied, must be exactly what the same query read afresh returns.
TEST_P(FirestoreListeners, ChangedDocumentsKeepEveryListenerEqualToAFreshQuery)
{
    // A fixed seed, and a plain remainder in place of a library distribution, so that each run
    // makes the same choices and a failing round can be repeated.
    std::mt19937 random(4711);
    const auto pick = [&](int n) { return int(random() % unsigned(n)); };
    const auto write = [&](WriteBatch &batch, int id) {
        const DocumentReference doc = items().doc(QStringLiteral("d%1").arg(id));
        // One choice in six deletes, one writes a document without n, and the other four write all
        // the fields.
        switch (pick(6)) {
        case 0:
            batch.deleteDocument(doc);
            break;
        case 1: // no sort field: out of every ordered query
            batch.set(doc, {{"group", pick(2) ? "x" : "y"}});
            break;
        default:
            // Twelve values of n for up to thirty documents make ties common. The tag is in no
            // query, so a write that changes it alone alters the contents but not the order.
            batch.set(doc, {{"group", pick(3) ? "x" : "y"}, {"n", pick(12)}, {"tag", pick(4)}});
            break;
        }
    };
    for (int id = 0; id < 30; ++id) {
        WriteBatch batch = db().batch();
        write(batch, id);
        succeed(batch.commit());
    }

    struct Watched {
        Query query;
        // Held by pointer because the vector moves its elements as it grows, and the recorder's
        // callbacks need a fixed address.
        std::unique_ptr<QueryRecorder> recorder;
        QStringList applied; // the ids as the change lists build them
        QStringList held;    // the documents of the last snapshot, fields and all
    };
    std::vector<Watched> watched;
    // An unlimited order, a limit from the far end, a filter with a limit, a range and a bare
    // equality. The last one also holds documents without n, which the ordered ones leave out.
    for (const Query &query : {items().orderBy("n"), items().orderBy("n", Query::Direction::Descending).limit(5),
                               items().where("group", Query::Operator::Equal, "x").orderBy("n").limit(4),
                               items().where("n", Query::Operator::GreaterThanOrEqual, 6), items().where("group", Query::Operator::Equal, "y")})
        watched.push_back({query, std::make_unique<QueryRecorder>(query), {}});

    const auto freshIds = [](const Query &query) {
        QStringList ids;
        const QuerySnapshot snapshot = value(query.get());
        for (const DocumentSnapshot &doc : snapshot.docs())
            ids.append(doc.id());
        return ids;
    };
    const auto freshContents = [](const Query &query) {
        QStringList contents;
        const QuerySnapshot snapshot = value(query.get());
        for (const DocumentSnapshot &doc : snapshot.docs())
            contents.append(contentOf(doc));
        return contents;
    };
    // Replays a change list on a copy of the ids. Each change takes out at the old index before it
    // inserts at the new one: "modified a 0>2" turns a, b, c into b, c and then b, c, a.
    const auto applyChanges = [](QStringList ids, const QStringList &changes) {
        for (const QString &change : changes) {
            const QStringList parts = change.split(QLatin1Char(' '));
            const QStringList indexes = parts[2].split(QLatin1Char('>'));
            if (indexes[0].toInt() >= 0)
                ids.removeAt(indexes[0].toInt());
            if (indexes[1].toInt() >= 0)
                ids.insert(indexes[1].toInt(), parts[1]);
        }
        return ids;
    };

    for (int round = 0; round < 40; ++round) {
        // The first round writes nothing, so it checks the initial snapshots against a fresh read.
        if (round > 0) {
            WriteBatch batch = db().batch();
            // Every fifth round commits 1 to 8 writes and the others 1 or 2. The ids are drawn
            // independently, so one batch can write the same document twice.
            const int writes = 1 + pick(round % 5 == 0 ? 8 : 2);
            for (int i = 0; i < writes; ++i)
                write(batch, pick(30));
            succeed(batch.commit());
        }
        for (Watched &w : watched) {
            const QStringList expected = freshIds(w.query);
            // What the listener holds is the documents as they are, not only their order: with
            // the server, the client keeps its result from the change lists alone.
            const QStringList expectedContents = freshContents(w.query);
            std::vector<Recorded> &seen = w.recorder->snapshots;
            QString inconsistent;
            // Waits for the state and not for a number of snapshots, since a batch may leave a
            // query's result as it was and then bring no snapshot at all.
            const bool caughtUp = testsupport::waitUntil([&] {
                for (const Recorded &r : seen) {
                    // Each snapshot's changes are applied to the ids of the one before it. Only
                    // the first mismatch is kept, because the ids are then taken from the snapshot
                    // and the check goes on from there.
                    if (applyChanges(w.applied, r.changes) != r.ids && inconsistent.isEmpty())
                        inconsistent = r.changes.join(QLatin1Char(';')) + QStringLiteral(" gave not ") + r.ids.join(QLatin1Char(','));
                    w.applied = r.ids;
                    w.held = r.contents;
                }
                // What has been replayed is dropped, or the next poll would apply the same changes
                // a second time.
                seen.clear();
                return w.applied == expected && w.held == expectedContents;
            });
            // Looked at before the waiting result, so that a wrong change list is reported as such
            // and not as a listener that fell behind.
            ASSERT_TRUE(inconsistent.isEmpty()) << "round " << round << ": " << inconsistent.toStdString();
            ASSERT_TRUE(caughtUp) << "round " << round << ": " << expectedContents.join(',').toStdString() << " but the listener holds "
                                  << w.held.join(',').toStdString();
        }
    }
}

TEST_P(FirestoreListeners, DocumentListenerSeesCreationChangeAndDeletionOnly)
{
    const DocumentReference ref = db().doc(QStringLiteral("settings/global"));
    std::vector<std::pair<bool, Value>> seen;
    ListenerRegistration reg = ref.addSnapshotListener(
        [&](const DocumentSnapshot &snap) { seen.emplace_back(snap.exists(), snap.get(QStringLiteral("v"))); });
    // The first snapshot comes although the document does not exist, and says so.
    ASSERT_TRUE(testsupport::waitUntil([&] { return seen.size() == 1; }));
    EXPECT_FALSE(seen[0].first);

    succeed(ref.set({{"v", 1}}));
    ASSERT_TRUE(testsupport::waitUntil([&] { return seen.size() == 2; }));
    // A neighbour's write and a rewrite of the same data are no change of this document: the
    // next snapshot is the real change.
    succeed(db().doc(QStringLiteral("settings/other")).set({{"v", 2}}));
    succeed(ref.set({{"v", 1}}));
    succeed(ref.set({{"v", 3}}));
    ASSERT_TRUE(testsupport::waitUntil([&] { return seen.size() == 3; }));
    // The third snapshot already holds 3, so neither the neighbour's write nor the repeated 1
    // produced one in between.
    EXPECT_EQ(seen[2].second, Value(3));
    succeed(ref.deleteDocument());
    ASSERT_TRUE(testsupport::waitUntil([&] { return seen.size() == 4; }));
    EXPECT_FALSE(seen[3].first);
    reg.remove();
}

TEST_P(FirestoreListeners, RemovedListenerHearsNothingMore)
{
    QueryRecorder removed(items());
    ASSERT_TRUE(removed.waitFor(1));
    removed.registration.remove();

    // Silence cannot be waited for, so a second listener on the same query shows when the write
    // has been delivered; the removed one must still have only its first snapshot.
    QueryRecorder witness(items());
    ASSERT_TRUE(witness.waitFor(1));
    succeed(items().doc("a").set({{"n", 1}}));
    ASSERT_TRUE(witness.waitFor(2));
    EXPECT_EQ(removed.snapshots.size(), 1u);
}

TEST_P(FirestoreListeners, InvalidListenerQueryFailsAtOnce)
{
    // Counting from the end needs an order, and this query has none. The error is thrown by the
    // registration call itself.
    EXPECT_THROW(items().limitToLast(1).addSnapshotListener([](const QuerySnapshot &) {}), BackEndException);
}

TEST_P(FirestoreListeners, WriteOfAnotherProcessReachesTheListener)
{
    succeed(items().doc("mine").set({{"n", 1}}));
    QueryRecorder rec(items().orderBy("n"));
    ASSERT_TRUE(rec.waitFor(1));

    // The write has to come from outside the listening handle: through the operator's store on
    // Postgres, and otherwise through a helper process that opens the same database file.
    if (onPostgres()) {
        // The server's database is not a file: this process's own connection is the other one.
        succeed(operatorStore().doc(items().doc("theirs").path()).set({{"n", 2}, {"writer", "other process"}}));
    } else {
        QProcess writer;
        writer.start(testsupport::buildDir() + QStringLiteral("/tests/cloud_store_writer"),
                     {settings.databasePath, QStringLiteral("single"), items().doc("theirs").path()});
        ASSERT_TRUE(writer.waitForFinished(60000)) << writer.errorString().toStdString();
        // Checked before waiting for the snapshot, so that a helper that failed to write is not
        // taken for a listener that missed the write.
        ASSERT_EQ(writer.exitCode(), 0) << writer.readAllStandardError().toStdString();
    }

    ASSERT_TRUE(rec.waitFor(2));
    EXPECT_EQ(rec.snapshots[1].ids, QStringList({"mine", "theirs"}));
    EXPECT_EQ(rec.snapshots[1].changes, QStringList({"added theirs -1>1"}));
}

INSTANTIATE_TEST_SUITE_P(Modes, FirestoreListeners, allModes(), modeName);
