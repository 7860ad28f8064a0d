// The back end's public API, run once on the embedded back end and once against a real
// korvaline-server: the same calls must give the same answers, whichever a firm runs.
#include "tests/cloud/auth_test_support.h"
#include "tests/cloud/backend_testbed.h"

#include "cloud/accounts/account_mailer.h"

#include <cmath>
#include <limits>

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

// Writes a change as "type id old>new", with -1 for the side on which the document is absent:
// "added a -1>0" entered at index 0, and "removed b 1>-1" left from index 1.
QString changeText(const DocumentChange &c)
{
    const char *type = c.type() == DocumentChange::Type::Added ? "added" : (c.type() == DocumentChange::Type::Modified ? "modified" : "removed");
    return QStringLiteral("%1 %2 %3>%4").arg(QLatin1String(type), c.document().id()).arg(c.oldIndex()).arg(c.newIndex());
}

// What a query listener delivered: one entry per snapshot, its ids and its change list.
class QueryRecorder {
public:
    // The callbacks write through this, so a recorder must stay at the address where it was
    // constructed. The registration is declared after the two lists, which therefore exist before
    // the listener can deliver anything.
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
            [this](const BackEndException &e) { errors.append(e.code()); });
    }
    // Detaches the listener while the lists its callbacks append to still exist.
    ~QueryRecorder() { registration.remove(); }

    // The count is a minimum: once this returns true, snapshots[count - 1] can be read, though
    // more may have arrived.
    bool waitFor(size_t count) { return testsupport::waitUntil([&] { return snapshots.size() >= count; }); }
    bool waitForError() { return testsupport::waitUntil([&] { return !errors.isEmpty(); }); }

    std::vector<std::pair<QStringList, QStringList>> snapshots;
    QStringList errors;
    ListenerRegistration registration;
};

// Starts a test with ada as a signed-in manager of firmA. Writes and reads under test go through
// items(), which belongs to her client, while stored() looks at the same collection through the
// operator's store, so a result can be checked without relying on the client that produced it.
class BackendBehaviour : public BackendFixture {
protected:
    void SetUp() override
    {
        BackendFixture::SetUp();
        // A skip or fatal failure in the base SetUp() returns from that function alone, so without
        // this check joinFirm() would run on a back end that is not there.
        if (IsSkipped() || HasFatalFailure())
            return;
        uid = joinFirm(client(), kFirm, QStringLiteral("ada@example.com"), kManager);
    }

    // A collection of the firm where every member reads and its managers write any document
    // (tests/support/scratch_area.h).
    bool usesScratchArea() const override { return true; }
    static QString itemsOf(const QString &firm) { return QStringLiteral("companies/%1/modular_tank/root/scratch").arg(firm); }
    CollectionReference items() { return client().documents().collection(itemsOf(kFirm)); }
    // A document that does not exist comes back as an empty map, which the tests use to show that
    // nothing was written.
    MapValue stored(const QString &id) { return value(operatorStore().collection(itemsOf(kFirm)).doc(id).get()).data(); }

    // Handed to joinFirm() for the accounts that have to write in the scratch collection.
    static inline const MapValue kManager{{QStringLiteral("isManager"), true}};

    QString uid;
};

} // namespace

TEST_P(BackendBehaviour, EveryValueTypeComesBackAsStored)
{
    const DocumentReference ref = items().doc(QStringLiteral("o1"));
    // The length is given because the data begins with a zero byte, at which a plain C string
    // would end and leave the array empty.
    const QByteArray bytes("\x00\x01\xff", 3);
    const MapValue data{{"i", std::numeric_limits<qint64>::min()}, {"d", 1.5}, {"nan", std::nan("")}, {"s", QStringLiteral("çğ \u20ac")},
                        {"b", Value(bytes)}, {"nothing", Value()}, {"yes", true}, {"at", Timestamp(1700000000, 500)},
                        {"nested", MapValue{{"list", ArrayValue{1, "a", MapValue{{"deep", false}}}}}}};
    succeed(ref.set(data));
    succeed(ref.update({{"when", FieldValue::serverTimestamp()}}));

    // What the client reads is what the store holds, value for value.
    const MapValue read = value(ref.get()).data();
    EXPECT_EQ(read, stored(QStringLiteral("o1")));
    MapValue withoutWhen = read;
    withoutWhen.erase(QStringLiteral("when"));
    // The field nan is part of this comparison, so it holds only if Value counts two NaNs as
    // equal, which plain doubles do not.
    EXPECT_EQ(Value(withoutWhen), Value(data));
    EXPECT_TRUE(read.at(QStringLiteral("when")).isTimestamp());

    // A transform deep inside a map is resolved there, against the stored document; the maps
    // beside it stay as written.
    const MapValue plain{{"deep", false}, {"list", ArrayValue{1, "a"}}};
    // This set() replaces the document, yet the increment still starts from the stored i: the
    // minimum written above becomes the minimum plus one.
    succeed(ref.set({{"nested", MapValue{{"plain", plain}, {"stamp", MapValue{{"at", FieldValue::serverTimestamp()}}}}},
                     {"i", FieldValue::increment(1)}}));
    const MapValue deep = value(ref.get()).data();
    EXPECT_EQ(deep, stored(QStringLiteral("o1")));
    EXPECT_EQ(deep.at(QStringLiteral("nested")).toMap().at(QStringLiteral("plain")), Value(plain));
    EXPECT_TRUE(deep.at(QStringLiteral("nested")).toMap().at(QStringLiteral("stamp")).toMap().at(QStringLiteral("at")).isTimestamp());
    // The expected number needs full 64-bit precision; carried as a double it would round back to
    // the minimum and fail here.
    EXPECT_EQ(deep.at(QStringLiteral("i")), Value(std::numeric_limits<qint64>::min() + 1));
    // Only nested and i are left. The other fields, when included, went with the replaced
    // document, unlike after the update() above, which kept them.
    EXPECT_EQ(deep.size(), 2u);
}

TEST_P(BackendBehaviour, ListenersSeeTheWritesOfAnotherComputer)
{
    succeed(items().doc("a").set({{"group", "x"}, {"n", 1}}));
    succeed(items().doc("b").set({{"group", "x"}, {"n", 2}}));

    QueryRecorder rec(items().whereEqualTo("group", "x").orderBy("n"));
    ASSERT_TRUE(rec.waitFor(1));
    // The first snapshot reports the documents already present as added, in query order: a with n
    // 1, then b with n 2.
    EXPECT_EQ(rec.snapshots[0].second, QStringList({"added a -1>0", "added b -1>1"}));

    std::vector<MapValue> docSeen;
    ListenerRegistration docListener = items().doc("b").addSnapshotListener(
        [&](const DocumentSnapshot &snap) { docSeen.push_back(snap.data()); }, [](const BackEndException &) {});
    // The first delivery has to be in before the other computer writes, so that the second one can
    // be put down to the deletion of b.
    ASSERT_TRUE(testsupport::waitUntil([&] { return docSeen.size() >= 1; }));

    // Another computer writes: the listeners of this one see it.
    Client &other = connect();
    joinFirm(other, kFirm, QStringLiteral("grace@example.com"), kManager);
    const CollectionReference theirs = other.documents().collection(items().path());
    // Both writes go in one batch and are expected as one snapshot, in which a moves to the end
    // and c enters at the front.
    WriteBatch batch = other.documents().batch();
    batch.update(theirs.doc("a"), {{"n", 5}});
    batch.set(theirs.doc("c"), {{"group", "x"}, {"n", 0}});
    succeed(batch.commit());
    ASSERT_TRUE(rec.waitFor(2));
    EXPECT_EQ(rec.snapshots[1].first, QStringList({"c", "b", "a"}));
    // Indices follow the changes one at a time. Adding c at 0 turns a, b into c, a, b, so a now
    // stands at 1; with n 5 it moves to 2, giving c, b, a. Document b is not listed, because only
    // its neighbours changed.
    EXPECT_EQ(rec.snapshots[1].second, QStringList({"added c -1>0", "modified a 1>2"}));

    succeed(theirs.doc("b").deleteDocument());
    ASSERT_TRUE(rec.waitFor(3));
    EXPECT_EQ(rec.snapshots[2].second, QStringList({"removed b 1>-1"}));
    // The batch did not touch b, so its listener has seen two snapshots: the first state and the
    // deletion, which arrives with empty data.
    ASSERT_TRUE(testsupport::waitUntil([&] { return docSeen.size() >= 2; }));
    EXPECT_TRUE(docSeen.back().empty());
    docListener.remove();
    EXPECT_TRUE(rec.errors.isEmpty());
}

TEST_P(BackendBehaviour, ABatchWithOneRefusedWriteWritesNothing)
{
    WriteBatch mixed = client().documents().batch();
    // The permitted write comes first, so a back end that applied a batch piece by piece would
    // leave this document behind.
    mixed.set(items().doc("new"), {{"v", 1}});
    mixed.set(client().documents().collection(itemsOf(kOtherFirm)).doc(QStringLiteral("x")), {{"v", 1}});
    EXPECT_EQ(failure(mixed.commit()), QStringLiteral("permission-denied"));
    EXPECT_TRUE(stored(QStringLiteral("new")).empty());
    // Read through the operator's store, since ada may not read in the other firm.
    EXPECT_FALSE(value(operatorStore().collection(itemsOf(kOtherFirm)).doc(QStringLiteral("x")).get()).exists());
}

TEST_P(BackendBehaviour, TransactionsRetryWhenAnotherComputerWritesFirst)
{
    const DocumentReference counter = items().doc("counter");
    succeed(counter.set({{"n", 0}}));
    Client &other = connect();
    joinFirm(other, kFirm, QStringLiteral("grace@example.com"), kManager);
    const DocumentReference rivalRef = other.documents().doc(counter.path());

    // A rival commit after the first read: the body runs again and its result counts once.
    int attempts = 0;
    const qint64 result = value(client().documents().runTransaction<qint64>([&](Transaction &tx) -> QCoro::Task<qint64> {
        ++attempts;
        const DocumentSnapshot snap = co_await tx.get(counter);
        // The rival's write goes through another client and is committed at once, outside the
        // transaction, so the value just read is stale by the time of the commit.
        if (attempts == 1)
            co_await rivalRef.update(fieldMap("n", FieldValue::increment(10)));
        const qint64 next = snap.get(QStringLiteral("n")).toInteger() + 1;
        tx.update(counter, fieldMap("n", next));
        co_return next;
    }));
    // On the first attempt the body reads 0 and the rival makes it 10, so the pending 1 is
    // refused. The second attempt reads 10 and commits 11. A result of 1 would mean that the
    // rival's write was lost.
    EXPECT_EQ(attempts, 2);
    EXPECT_EQ(result, 11);
    EXPECT_EQ(Value(stored(QStringLiteral("counter"))), Value(MapValue{{"n", 11}}));

    // A rival at every attempt: "aborted", and nothing of the transaction is written.
    attempts = 0;
    EXPECT_EQ(failure(client().documents().runTransaction<bool>(
                  [&](Transaction &tx) -> QCoro::Task<bool> {
                      ++attempts;
                      co_await tx.get(counter);
                      co_await rivalRef.update(fieldMap("n", FieldValue::increment(1)));
                      // A value the increments cannot produce, so it would show at once if a
                      // refused attempt were written.
                      tx.set(counter, fieldMap("n", -1));
                      co_return true;
                  },
                  3)),
              QStringLiteral("aborted"));
    EXPECT_EQ(attempts, 3);
    // The three attempts let the rival add 1 each time, taking 11 to 14, while the -1 is nowhere
    // to be seen.
    EXPECT_EQ(Value(stored(QStringLiteral("counter"))), Value(MapValue{{"n", 14}}));
}

TEST_P(BackendBehaviour, AnotherFirmsMemberReadsAndWritesNothingHere)
{
    succeed(items().doc("secret").set({{"v", 1}}));
    Client &stranger = connect();
    // Joins the other firm without manager rights; her being signed in shows that an account alone
    // does not open firmA.
    joinFirm(stranger, kOtherFirm, QStringLiteral("eve@example.com"));
    const DocumentStore theirs = stranger.documents();
    const QString path = items().doc("secret").path();

    EXPECT_EQ(failure(theirs.doc(path).get()), QStringLiteral("permission-denied"));
    // The query is refused as a whole; an empty result would hide the refusal from the caller.
    EXPECT_EQ(failure(theirs.collection(items().path()).get()), QStringLiteral("permission-denied"));
    EXPECT_EQ(failure(theirs.doc(path).set({{"v", 2}})), QStringLiteral("permission-denied"));
    EXPECT_EQ(failure(theirs.doc(QStringLiteral("global_users/") + uid).get()), QStringLiteral("permission-denied"));
    QueryRecorder rec(theirs.collection(items().path()));
    // A refused listener must report the error and deliver no snapshot, not even an empty one.
    ASSERT_TRUE(rec.waitForError());
    EXPECT_EQ(rec.errors, QStringList({"permission-denied"}));
    EXPECT_TRUE(rec.snapshots.empty());
    // Read by the operator to show that the refused set() left the old value in place.
    EXPECT_EQ(Value(stored(QStringLiteral("secret"))), Value(MapValue{{"v", 1}}));

    // Signed out, nobody reads anything.
    succeed(stranger.auth().signOut());
    EXPECT_EQ(failure(theirs.doc(path).get()), QStringLiteral("permission-denied"));
}

TEST_P(BackendBehaviour, AccountFlowsSignInChangeResetAndDelete)
{
    AccountClient &auth = client().auth();
    ASSERT_TRUE(auth.currentUser());
    EXPECT_EQ(auth.currentUser()->uid, uid);
    EXPECT_FALSE(value(auth.getIdToken()).isEmpty());
    EXPECT_EQ(failure(auth.createUserWithEmailAndPassword(QStringLiteral("ada@example.com"), QStringLiteral("another1"))),
              QStringLiteral("email-already-in-use"));

    succeed(auth.signOut());
    EXPECT_FALSE(auth.currentUser());
    EXPECT_EQ(failure(auth.signInWithEmailAndPassword(QStringLiteral("ada@example.com"), QStringLiteral("wrong!!"))),
              QStringLiteral("invalid-credential"));
    // The same uid as at the start shows that this is the old account and not a new one under the
    // same address.
    EXPECT_EQ(value(auth.signInWithEmailAndPassword(QStringLiteral("ada@example.com"), QString::fromLatin1(kPassword))).uid, uid);

    // A password change asks for the old one first.
    succeed(auth.reauthenticateWithPassword(QStringLiteral("ada@example.com"), QString::fromLatin1(kPassword)));
    succeed(auth.updatePassword(QStringLiteral("changed-pass1")));
    succeed(auth.signOut());
    // The old password has to stop working, not just the new one start.
    EXPECT_EQ(failure(auth.signInWithEmailAndPassword(QStringLiteral("ada@example.com"), QString::fromLatin1(kPassword))),
              QStringLiteral("invalid-credential"));

    // A reset link from the outbox sets a new one.
    succeed(auth.sendPasswordResetEmail(QStringLiteral("ada@example.com")));
    const QStringList codes = outboxCodes(AccountMailer::kResetPassword);
    ASSERT_EQ(codes.size(), 1);
    // Looking a code up does not use it up: the reset that follows still accepts it.
    EXPECT_EQ(value(auth.verifyPasswordResetCode(codes.first())), QStringLiteral("ada@example.com"));
    succeed(auth.confirmPasswordReset(codes.first(), QStringLiteral("reset-pass1")));
    // A code works for one reset. The second try uses another password, so the sign-in below also
    // proves that the first reset is the one that counted.
    EXPECT_EQ(failure(auth.confirmPasswordReset(codes.first(), QStringLiteral("reset-pass2"))), QStringLiteral("invalid-action-code"));
    EXPECT_EQ(value(auth.signInWithEmailAndPassword(QStringLiteral("ada@example.com"), QStringLiteral("reset-pass1"))).uid, uid);

    // A deleted account is gone for every later sign-in.
    succeed(auth.deleteCurrentUser());
    EXPECT_FALSE(auth.currentUser());
    // Checked on the operator's side as well, because the client having no current user would also
    // be true after a mere sign-out.
    EXPECT_FALSE(operatorAccounts()->accountByEmail(QStringLiteral("ada@example.com")));
    // A deleted account gives the same code as a wrong password, so the answer does not tell the
    // two cases apart.
    EXPECT_EQ(failure(auth.signInWithEmailAndPassword(QStringLiteral("ada@example.com"), QStringLiteral("reset-pass1"))),
              QStringLiteral("invalid-credential"));
}

// The sign-in a computer keeps between runs comes back at the next start, with a token the store
// takes, until the operator ends it; then the next start finds nobody and forgets the token.
TEST_P(BackendBehaviour, AKeptSignInComesBackAtTheNextStartUntilItIsEnded)
{
    const auto kept = std::make_shared<authtest::MemoryPersistence>();
    // Stands for one run of the program: a new core on the same settings and the same kept store.
    // It returns the core together with the app, so both last until the end of the caller's block
    // and are gone before the next start.
    const auto start = [&] {
        auto core = std::make_shared<BackEnd>(settings);
        registerRules(*core);
        core->setAuthPersistenceFactory([kept](const QString &) { return kept; });
        auto app = value(core->initializeApp(FirebaseOptions::fromDeploymentSettings(settings)));
        return std::make_pair(core, app);
    };
    {
        const auto [core, app] = start();
        EXPECT_FALSE(app->auth()->currentUser());
        EXPECT_EQ(value(app->auth()->signInWithEmailAndPassword(QStringLiteral("ada@example.com"), QString::fromLatin1(kPassword))).uid, uid);
    }
    // Checked after the first run's objects are gone, so the token is known to be in the kept
    // store and not just in the client.
    ASSERT_TRUE(kept->token);
    {
        const auto [core, app] = start();
        ASSERT_TRUE(app->auth()->currentUser());
        EXPECT_EQ(app->auth()->currentUser()->uid, uid);
        // Being listed as the current user is not enough; this write shows that the document store
        // accepts the restored sign-in.
        succeed(app->documents().collection(items().path()).doc("kept").set({{"v", 1}}));
        EXPECT_FALSE(value(app->auth()->getIdToken(true)).isEmpty());
    }
    // Ends the sessions on the operator's side while no app is running. The kept store still holds
    // its token, so the next start has to find out for itself that it is no longer good.
    operatorAccounts()->deleteSessionsOf(uid, QByteArray());
    {
        const auto [core, app] = start();
        EXPECT_FALSE(app->auth()->currentUser());
        // The refused token must also be dropped from the store, or later starts would try it
        // again.
        EXPECT_FALSE(kept->token);
    }
    EXPECT_EQ(Value(stored(QStringLiteral("kept"))), Value(MapValue{{"v", 1}}));
}

TEST_P(BackendBehaviour, CallablesNeedASignedInCallerAndAKnownName)
{
    const BackEndFunctions functions = client().functions();
    EXPECT_EQ(failure(functions.callable(QStringLiteral("noSuchFunction")).call()), QStringLiteral("not-found"));
    succeed(client().auth().signOut());
    // The same unknown name now gives a different code: the caller is checked before the name, so
    // someone signed out does not learn which functions exist.
    EXPECT_EQ(failure(functions.callable(QStringLiteral("noSuchFunction")).call()), QStringLiteral("unauthenticated"));
}

// Runs the tests above once for each mode from allModes(), with modeName supplying the suffix that
// tells the runs apart in the results.
INSTANTIATE_TEST_SUITE_P(Modes, BackendBehaviour, allModes(), modeName);
