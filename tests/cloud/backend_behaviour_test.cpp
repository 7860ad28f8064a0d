// The back end's public API, run once on the embedded back end and once against a real
// korvaline-server: the same calls must give the same answers, whichever a firm runs.
#include "tests/cloud/backend_testbed.h"

#include "cloud/auth/account_mailer.h"

using namespace cloud;
using namespace backendtest;
using storetest::failure;
using storetest::succeed;
using storetest::value;

namespace {

const QString kFirm = QStringLiteral("firmA");
const QString kOtherFirm = QStringLiteral("firmB");

// Outside the coroutines: GCC 12 cannot keep a brace-initialised map in a coroutine frame.
MapValue fieldMap(const char *key, const Value &v)
{
    MapValue out;
    out[QString::fromLatin1(key)] = v;
    return out;
}

QString changeText(const DocumentChange &c)
{
    const char *type = c.type() == DocumentChange::Type::Added ? "added" : (c.type() == DocumentChange::Type::Modified ? "modified" : "removed");
    return QStringLiteral("%1 %2 %3>%4").arg(QLatin1String(type), c.document().id()).arg(c.oldIndex()).arg(c.newIndex());
}

// What a query listener delivered: one entry per snapshot, its ids and its change list.
class QueryRecorder {
public:
    explicit QueryRecorder(const Query &query)
    {
        registration = query.addSnapshotListener(
            [this](const QuerySnapshot &snapshot) {
                QStringList ids;
                QStringList changes;
                for (const DocumentSnapshot &doc : snapshot.docs())
                    ids.append(doc.id());
                for (const DocumentChange &c : snapshot.docChanges())
                    changes.append(changeText(c));
                snapshots.push_back({ids, changes});
            },
            [this](const FirebaseException &e) { errors.append(e.code()); });
    }
    ~QueryRecorder() { registration.remove(); }

    bool waitFor(size_t count) { return testsupport::waitUntil([&] { return snapshots.size() >= count; }); }
    bool waitForError() { return testsupport::waitUntil([&] { return !errors.isEmpty(); }); }

    std::vector<std::pair<QStringList, QStringList>> snapshots;
    QStringList errors;
    ListenerRegistration registration;
};

class BackendBehaviour : public BackendFixture {
protected:
    void SetUp() override
    {
        BackendFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        uid = joinFirm(client(), kFirm, QStringLiteral("ada@example.com"));
    }

    // A collection of the firm, where every member may read and write.
    CollectionReference items() { return client().firestore().collection(QStringLiteral("companies/%1/items").arg(kFirm)); }
    MapValue stored(const QString &id)
    {
        return value(operatorStore().doc(QStringLiteral("companies/%1/items/%2").arg(kFirm, id)).get()).data();
    }

    QString uid;
};

} // namespace

TEST_P(BackendBehaviour, DocumentsSetMergeUpdateTransformAndDelete)
{
    const DocumentReference ref = items().doc(QStringLiteral("o1"));
    EXPECT_FALSE(value(ref.get()).exists());
    EXPECT_EQ(failure(ref.update({{"a", 1}})), QStringLiteral("not-found"));

    const QByteArray bytes("\x00\x01\xff", 3);
    succeed(ref.set({{"a", 1}, {"d", 1.5}, {"s", "text"}, {"b", Value(bytes)}, {"nested", MapValue{{"x", 1}, {"y", 2}}},
                     {"list", ArrayValue{"a", "b", "a"}}, {"nothing", Value()}, {"at", Timestamp(1700000000, 500)}}));
    succeed(ref.set({{"nested", MapValue{{"y", 3}}}, {"new", true}}, SetOptions::merge()));
    succeed(ref.update({{"nested.z", 4},
                        {"a", FieldValue::increment(2)},
                        {"list", FieldValue::arrayRemove({"a"})},
                        {"union", FieldValue::arrayUnion({1, 1})},
                        {"s", FieldValue::deleteField()},
                        {"when", FieldValue::serverTimestamp()}}));

    // Every value type comes back as it went in, through the client and in the store itself.
    const MapValue read = value(ref.get()).data();
    EXPECT_EQ(read, stored(QStringLiteral("o1")));
    EXPECT_EQ(Value(read.at("a")), Value(3));
    EXPECT_EQ(Value(read.at("d")), Value(1.5));
    EXPECT_EQ(Value(read.at("b")), Value(bytes));
    EXPECT_EQ(Value(read.at("at")), Value(Timestamp(1700000000, 500)));
    EXPECT_TRUE(read.at("nothing").isNull());
    EXPECT_EQ(Value(read.at("nested")), Value(MapValue{{"x", 1}, {"y", 3}, {"z", 4}}));
    EXPECT_EQ(Value(read.at("list")), Value(ArrayValue{"b"}));
    EXPECT_EQ(Value(read.at("union")), Value(ArrayValue{1}));
    EXPECT_FALSE(read.count(QStringLiteral("s")));
    EXPECT_TRUE(read.at("when").isTimestamp());

    EXPECT_EQ(failure(ref.update({{"hold", 1}, {"hold.reason", 2}})), QStringLiteral("invalid-argument"));
    succeed(ref.deleteDocument());
    EXPECT_FALSE(value(ref.get()).exists());
    EXPECT_TRUE(stored(QStringLiteral("o1")).empty());
}

TEST_P(BackendBehaviour, QueriesFilterOrderLimitAndPage)
{
    for (int n = 1; n <= 6; ++n) {
        succeed(items().doc(QStringLiteral("i%1").arg(n)).set({{"n", n},
                                                               {"group", n % 2 ? "odd" : "even"},
                                                               {"tags", ArrayValue{QStringLiteral("t%1").arg(n % 3)}}}));
    }
    const auto ids = [](const QuerySnapshot &snapshot) {
        QStringList out;
        for (const DocumentSnapshot &doc : snapshot.docs())
            out << doc.id();
        return out;
    };
    EXPECT_EQ(ids(value(items().whereEqualTo("group", "odd").orderBy("n", Query::Direction::Descending).get())), QStringList({"i5", "i3", "i1"}));
    EXPECT_EQ(ids(value(items().whereGreaterThan("n", 2).whereLessThanOrEqualTo("n", 4).orderBy("n").get())), QStringList({"i3", "i4"}));
    EXPECT_EQ(ids(value(items().whereIn("n", {1, 6, 9}).orderBy("n").get())), QStringList({"i1", "i6"}));
    EXPECT_EQ(ids(value(items().whereArrayContains("tags", "t0").orderBy("n").get())), QStringList({"i3", "i6"}));
    EXPECT_EQ(ids(value(items().orderBy("n").limitToLast(2).get())), QStringList({"i5", "i6"}));

    // Pages by the last document of the page before, as the lists do.
    const QuerySnapshot first = value(items().orderBy("n").limit(4).get());
    EXPECT_EQ(ids(first), QStringList({"i1", "i2", "i3", "i4"}));
    EXPECT_EQ(ids(value(items().orderBy("n").startAfter(first.docs().back()).limit(4).get())), QStringList({"i5", "i6"}));
    EXPECT_EQ(ids(value(items().orderBy("n").startAt(ArrayValue{2}).endBefore(ArrayValue{4}).get())), QStringList({"i2", "i3"}));
}

TEST_P(BackendBehaviour, ListenersDeliverEachCommitsChangeList)
{
    succeed(items().doc("a").set({{"group", "x"}, {"n", 1}}));
    succeed(items().doc("b").set({{"group", "x"}, {"n", 2}}));

    QueryRecorder rec(items().whereEqualTo("group", "x").orderBy("n"));
    ASSERT_TRUE(rec.waitFor(1));
    EXPECT_EQ(rec.snapshots[0].second, QStringList({"added a -1>0", "added b -1>1"}));

    std::vector<MapValue> docSeen;
    ListenerRegistration docListener = items().doc("b").addSnapshotListener(
        [&](const DocumentSnapshot &snap) { docSeen.push_back(snap.data()); }, [](const FirebaseException &) {});
    ASSERT_TRUE(testsupport::waitUntil([&] { return docSeen.size() >= 1; }));

    // Another computer writes: the listeners of this one see it.
    Client &other = connect();
    joinFirm(other, kFirm, QStringLiteral("grace@example.com"));
    const CollectionReference theirs = other.firestore().collection(items().path());
    WriteBatch batch = other.firestore().batch();
    batch.update(theirs.doc("a"), {{"n", 5}});
    batch.set(theirs.doc("c"), {{"group", "x"}, {"n", 0}});
    succeed(batch.commit());
    ASSERT_TRUE(rec.waitFor(2));
    EXPECT_EQ(rec.snapshots[1].first, QStringList({"c", "b", "a"}));
    EXPECT_EQ(rec.snapshots[1].second, QStringList({"added c -1>0", "modified a 1>2"}));

    succeed(theirs.doc("b").deleteDocument());
    ASSERT_TRUE(rec.waitFor(3));
    EXPECT_EQ(rec.snapshots[2].second, QStringList({"removed b 1>-1"}));
    ASSERT_TRUE(testsupport::waitUntil([&] { return docSeen.size() >= 2; }));
    EXPECT_TRUE(docSeen.back().empty());
    docListener.remove();
    EXPECT_TRUE(rec.errors.isEmpty());
}

TEST_P(BackendBehaviour, BatchesCommitAllOrNothing)
{
    succeed(items().doc("kept").set({{"v", 1}}));
    WriteBatch batch = client().firestore().batch();
    batch.set(items().doc("new"), {{"v", 1}});
    batch.update(items().doc("kept"), {{"v", 2}});
    batch.update(items().doc("missing"), {{"v", 1}});
    EXPECT_EQ(failure(batch.commit()), QStringLiteral("not-found"));
    EXPECT_TRUE(stored(QStringLiteral("new")).empty());
    EXPECT_EQ(Value(stored(QStringLiteral("kept"))), Value(MapValue{{"v", 1}}));

    // One write the rules refuse refuses the whole batch.
    WriteBatch mixed = client().firestore().batch();
    mixed.set(items().doc("new"), {{"v", 1}});
    mixed.set(client().firestore().doc(QStringLiteral("companies/%1/items/x").arg(kOtherFirm)), {{"v", 1}});
    EXPECT_EQ(failure(mixed.commit()), QStringLiteral("permission-denied"));
    EXPECT_TRUE(stored(QStringLiteral("new")).empty());
}

TEST_P(BackendBehaviour, TransactionsRetryOnConflictAndGiveUpAborted)
{
    const DocumentReference counter = items().doc("counter");
    succeed(counter.set({{"n", 0}}));
    Client &other = connect();
    joinFirm(other, kFirm, QStringLiteral("grace@example.com"));
    const DocumentReference rivalRef = other.firestore().doc(counter.path());

    // A rival commit after the first read: the body runs again and its result counts once.
    int attempts = 0;
    const qint64 result = value(client().firestore().runTransaction<qint64>([&](Transaction &tx) -> QCoro::Task<qint64> {
        ++attempts;
        const DocumentSnapshot snap = co_await tx.get(counter);
        if (attempts == 1)
            co_await rivalRef.update(fieldMap("n", FieldValue::increment(10)));
        const qint64 next = snap.get(QStringLiteral("n")).toInteger() + 1;
        tx.update(counter, fieldMap("n", next));
        co_return next;
    }));
    EXPECT_EQ(attempts, 2);
    EXPECT_EQ(result, 11);
    EXPECT_EQ(Value(stored(QStringLiteral("counter"))), Value(MapValue{{"n", 11}}));

    // A rival at every attempt: "aborted", and nothing of the transaction is written.
    attempts = 0;
    EXPECT_EQ(failure(client().firestore().runTransaction<bool>(
                  [&](Transaction &tx) -> QCoro::Task<bool> {
                      ++attempts;
                      co_await tx.get(counter);
                      co_await rivalRef.update(fieldMap("n", FieldValue::increment(1)));
                      tx.set(counter, fieldMap("n", -1));
                      co_return true;
                  },
                  3)),
              QStringLiteral("aborted"));
    EXPECT_EQ(attempts, 3);
    EXPECT_EQ(Value(stored(QStringLiteral("counter"))), Value(MapValue{{"n", 14}}));
}

TEST_P(BackendBehaviour, AnotherFirmsMemberReadsAndWritesNothingHere)
{
    succeed(items().doc("secret").set({{"v", 1}}));
    Client &stranger = connect();
    joinFirm(stranger, kOtherFirm, QStringLiteral("eve@example.com"));
    const FirebaseFirestore theirs = stranger.firestore();
    const QString path = items().doc("secret").path();

    EXPECT_EQ(failure(theirs.doc(path).get()), QStringLiteral("permission-denied"));
    EXPECT_EQ(failure(theirs.collection(items().path()).get()), QStringLiteral("permission-denied"));
    EXPECT_EQ(failure(theirs.doc(path).set({{"v", 2}})), QStringLiteral("permission-denied"));
    EXPECT_EQ(failure(theirs.doc(QStringLiteral("global_users/") + uid).get()), QStringLiteral("permission-denied"));
    QueryRecorder rec(theirs.collection(items().path()));
    ASSERT_TRUE(rec.waitForError());
    EXPECT_EQ(rec.errors, QStringList({"permission-denied"}));
    EXPECT_TRUE(rec.snapshots.empty());
    EXPECT_EQ(Value(stored(QStringLiteral("secret"))), Value(MapValue{{"v", 1}}));

    // Signed out, nobody reads anything.
    succeed(stranger.auth().signOut());
    EXPECT_EQ(failure(theirs.doc(path).get()), QStringLiteral("permission-denied"));
}

TEST_P(BackendBehaviour, AccountFlowsSignInChangeResetAndDelete)
{
    FirebaseAuth &auth = client().auth();
    ASSERT_TRUE(auth.currentUser());
    EXPECT_EQ(auth.currentUser()->uid, uid);
    EXPECT_FALSE(value(auth.getIdToken()).isEmpty());
    EXPECT_EQ(failure(auth.createUserWithEmailAndPassword(QStringLiteral("ada@example.com"), QStringLiteral("another1"))),
              QStringLiteral("email-already-in-use"));

    succeed(auth.signOut());
    EXPECT_FALSE(auth.currentUser());
    EXPECT_EQ(failure(auth.signInWithEmailAndPassword(QStringLiteral("ada@example.com"), QStringLiteral("wrong!!"))),
              QStringLiteral("invalid-credential"));
    EXPECT_EQ(value(auth.signInWithEmailAndPassword(QStringLiteral("ada@example.com"), QString::fromLatin1(kPassword))).uid, uid);

    // A password change asks for the old one first.
    succeed(auth.reauthenticateWithPassword(QStringLiteral("ada@example.com"), QString::fromLatin1(kPassword)));
    succeed(auth.updatePassword(QStringLiteral("changed-pass1")));
    succeed(auth.signOut());
    EXPECT_EQ(failure(auth.signInWithEmailAndPassword(QStringLiteral("ada@example.com"), QString::fromLatin1(kPassword))),
              QStringLiteral("invalid-credential"));

    // A reset link from the outbox sets a new one.
    succeed(auth.sendPasswordResetEmail(QStringLiteral("ada@example.com")));
    const QStringList codes = outboxCodes(AccountMailer::kResetPassword);
    ASSERT_EQ(codes.size(), 1);
    EXPECT_EQ(value(auth.verifyPasswordResetCode(codes.first())), QStringLiteral("ada@example.com"));
    succeed(auth.confirmPasswordReset(codes.first(), QStringLiteral("reset-pass1")));
    EXPECT_EQ(failure(auth.confirmPasswordReset(codes.first(), QStringLiteral("reset-pass2"))), QStringLiteral("invalid-action-code"));
    EXPECT_EQ(value(auth.signInWithEmailAndPassword(QStringLiteral("ada@example.com"), QStringLiteral("reset-pass1"))).uid, uid);

    // A deleted account is gone for every later sign-in.
    succeed(auth.deleteCurrentUser());
    EXPECT_FALSE(auth.currentUser());
    EXPECT_FALSE(operatorAccounts()->accountByEmail(QStringLiteral("ada@example.com")));
    EXPECT_EQ(failure(auth.signInWithEmailAndPassword(QStringLiteral("ada@example.com"), QStringLiteral("reset-pass1"))),
              QStringLiteral("invalid-credential"));
}

TEST_P(BackendBehaviour, CallablesNeedASignedInCallerAndAKnownName)
{
    const FirebaseFunctions functions = client().functions();
    EXPECT_EQ(failure(functions.httpsCallable(QStringLiteral("noSuchFunction")).call()), QStringLiteral("not-found"));
    succeed(client().auth().signOut());
    EXPECT_EQ(failure(functions.httpsCallable(QStringLiteral("noSuchFunction")).call()), QStringLiteral("unauthenticated"));
}

INSTANTIATE_TEST_SUITE_P(Modes, BackendBehaviour, ::testing::Values(BackendMode::Embedded, BackendMode::Server), modeName);
