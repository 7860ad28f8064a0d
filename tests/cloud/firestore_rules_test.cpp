/*
 * Runs reads, listings, writes and deletes against a store under its access rules and checks which
 * come back refused. One tenant with a founder and a staff member is set up before each test; the
 * tests then change who is asking through the identity the store was opened with. An operation is
 * reduced to its error code, where an empty string means it went through and kDenied that the
 * rules stopped it. Sign-ins and stored changes last through a test, so its steps depend on their
 * order.
 */
#include "tests/cloud/store_test_support.h"

#include "tests/support/test_support.h"

using namespace cloud;
using namespace storetest;

namespace {

// A tenant founded the way sign-up does it: the founder's batch, then its global record; then
// a staff member added by the founder.
class FirestoreAccessRules : public ::testing::Test {
protected:
    // The identity comes before the store, which is opened with it. found() leaves the founder
    // signed in, and addStaff() relies on that.
    void SetUp() override
    {
        identity = std::make_shared<TestIdentity>();
        db.emplace(FirebaseFirestore::open(dir.filePath(QStringLiteral("store.db")), identity));
        company = found(QStringLiteral("founder"));
        addStaff(QStringLiteral("staff"), company);
    }

    // Signs uid in, founds a company and returns its new id. The account stays signed in, so a
    // test that founds a second tenant must sign back in before it goes on.
    QString found(const QString &uid)
    {
        identity->signIn(uid);
        // doc() without a name gives the id before anything is written, so the other paths of the
        // batch can hold it.
        const DocumentReference companyDoc = db->collection(QStringLiteral("companies")).doc();
        const QString c = companyDoc.id();
        // The four documents land together or not at all, so no tenant is left with a company but
        // no root user.
        WriteBatch batch = db->batch();
        batch.set(companyDoc, {{"companyId", c}, {"bootstrappedAt", FieldValue::serverTimestamp()}}, SetOptions::merge());
        batch.set(db->doc(QStringLiteral("companies/%1/modular_tank/root").arg(c)), {{"productId", "modular_tank"}}, SetOptions::merge());
        batch.set(db->doc(QStringLiteral("companies/%1/modular_tank/root/organization_settings/global").arg(c)), {{"vatRate", 20}}, SetOptions::merge());
        batch.set(db->doc(QStringLiteral("companies/%1/users/%2").arg(c, uid)), user(uid, true));
        succeed(batch.commit());
        succeed(db->doc(QStringLiteral("global_users/") + uid).set(global(c), SetOptions::merge()));
        return c;
    }

    // Writes as whoever is signed in, which must be someone the rules let add members to c;
    // SetUp() calls it as the founder.
    void addStaff(const QString &uid, const QString &c)
    {
        succeed(db->doc(QStringLiteral("companies/%1/users/%2").arg(c, uid)).set(user(uid, false)));
        succeed(db->doc(QStringLiteral("global_users/") + uid).set(global(c), SetOptions::merge()));
    }

    static MapValue user(const QString &uid, bool root)
    {
        return {{"id", uid}, {"name", uid}, {"email", QString(uid + "@example.com")}, {"isRoot", root}, {"isManager", root}, {"mustChangePassword", true}};
    }
    // emailVerificationRequired is left out, so members start with no such demand.
    static MapValue global(const QString &c)
    {
        return {{"companyId", c}, {"email", "x@example.com"}, {"productId", "modular_tank"}, {"isActive", true}, {"updatedAt", FieldValue::serverTimestamp()}};
    }

    QString readCode(const QString &path) { return failure(db->doc(path).get()); }
    // Merges, so fields not named keep their values and a missing document is created.
    QString writeCode(const QString &path, const MapValue &data) { return failure(db->doc(path).set(data, SetOptions::merge())); }
    QString userPath(const QString &uid) const { return QStringLiteral("companies/%1/users/%2").arg(company, uid); }

    // Declared before db, so the store is destroyed before its folder is removed: members go in
    // reverse order.
    QTemporaryDir dir;
    std::shared_ptr<TestIdentity> identity;
    std::optional<FirebaseFirestore> db;
    QString company;
};

const QString kDenied = QStringLiteral("permission-denied");

} // namespace

TEST_F(FirestoreAccessRules, MembersReachTheirTenantAndNothingElse)
{
    identity->signIn(QStringLiteral("staff"));
    EXPECT_EQ(readCode(QStringLiteral("companies/%1/modular_tank/root/organization_settings/global").arg(company)), QString());
    EXPECT_EQ(writeCode(QStringLiteral("companies/%1/modular_tank/root/offers/o1").arg(company), {{"n", 1}}), QString());
    EXPECT_EQ(failure(db->collection(QStringLiteral("companies/%1/users").arg(company)).get()), QString());

    // found() signs the rival in, hence the second sign-in as staff.
    const QString other = found(QStringLiteral("rival"));
    identity->signIn(QStringLiteral("staff"));
    EXPECT_EQ(readCode(QStringLiteral("companies/%1/modular_tank/root").arg(other)), kDenied);
    EXPECT_EQ(writeCode(QStringLiteral("companies/%1/modular_tank/root/offers/o1").arg(other), {{"n", 1}}), kDenied);
    EXPECT_EQ(failure(db->collection(QStringLiteral("companies/%1/users").arg(other)).get()), kDenied);
    EXPECT_EQ(readCode(QStringLiteral("offers/legacy")), kDenied);
    EXPECT_EQ(writeCode(QStringLiteral("somewhere/else"), {{"n", 1}}), kDenied);

    // Listing companies shows a member its own company only.
    const QuerySnapshot companies = value(db->collection(QStringLiteral("companies")).limit(1).get());
    // Two companies are stored by now, so a limit of 1 that ignored membership could return the
    // rival's. The ASSERT guards the docs()[0] below.
    ASSERT_EQ(companies.size(), 1);
    EXPECT_EQ(companies.docs()[0].id(), company);

    identity->signOut();
    EXPECT_EQ(readCode(QStringLiteral("companies/%1/modular_tank/root").arg(company)), kDenied);
    EXPECT_EQ(failure(db->collection(QStringLiteral("companies")).limit(1).get()), kDenied);
}

TEST_F(FirestoreAccessRules, GlobalRecordsBelongToTheirAccountAndItsManagers)
{
    identity->signIn(QStringLiteral("staff"));
    EXPECT_EQ(readCode(QStringLiteral("global_users/staff")), QString());
    EXPECT_EQ(readCode(QStringLiteral("global_users/founder")), kDenied);
    // The time stamp is the one field here that the member may change on its own record; the next
    // three writes try its status, its tenant and the verification demand.
    EXPECT_EQ(writeCode(QStringLiteral("global_users/staff"), {{"updatedAt", FieldValue::serverTimestamp()}}), QString());
    EXPECT_EQ(writeCode(QStringLiteral("global_users/staff"), {{"isActive", false}}), kDenied);
    EXPECT_EQ(writeCode(QStringLiteral("global_users/staff"), {{"companyId", "elsewhere"}}), kDenied);
    EXPECT_EQ(writeCode(QStringLiteral("global_users/staff"), {{"emailVerificationRequired", true}}), kDenied);
    EXPECT_EQ(writeCode(QStringLiteral("global_users/newcomer"), global(company)), kDenied);
    // The founder makes the same query below and gets through; without the filter on companyId it
    // is refused even to the founder.
    EXPECT_EQ(failure(db->collection(QStringLiteral("global_users")).whereEqualTo("companyId", company).get()), kDenied);

    identity->signIn(QStringLiteral("founder"));
    EXPECT_EQ(readCode(QStringLiteral("global_users/staff")), QString());
    EXPECT_EQ(failure(db->collection(QStringLiteral("global_users")).whereEqualTo("companyId", company).get()), QString());
    EXPECT_EQ(failure(db->collection(QStringLiteral("global_users")).get()), kDenied);
    EXPECT_EQ(writeCode(QStringLiteral("global_users/staff"), {{"companyId", "elsewhere"}}), kDenied);

    // An account without a tenant may point its record only at a company it created itself.
    identity->signIn(QStringLiteral("drifter"));
    // global(company) names the founder's company, which drifter did not create.
    EXPECT_EQ(writeCode(QStringLiteral("global_users/drifter"), global(company)), kDenied);
    EXPECT_EQ(failure(db->collection(QStringLiteral("companies")).limit(1).get()), kDenied);
}

TEST_F(FirestoreAccessRules, UsersEditOnlyTheirNamePhotoAndPasswordFlag)
{
    identity->signIn(QStringLiteral("staff"));
    const QString own = userPath(QStringLiteral("staff"));
    EXPECT_EQ(writeCode(own, {{"name", "Renamed"}, {"profilePhotoBase64", "AAAA"}}), QString());
    // The order matters: the flag goes from true to false here, so that writing true on the next
    // line is a real change and not an unchanged rewrite.
    EXPECT_EQ(writeCode(own, {{"mustChangePassword", false}}), QString());
    EXPECT_EQ(writeCode(own, {{"mustChangePassword", true}}), kDenied);
    EXPECT_EQ(writeCode(own, {{"isManager", true}}), kDenied);
    EXPECT_EQ(writeCode(own, {{"email", "me@elsewhere.com"}}), kDenied);
    EXPECT_EQ(writeCode(userPath(QStringLiteral("founder")), {{"name", "Hijacked"}}), kDenied);
    // These are the values SetUp() stored, still in place because the rename above was refused;
    // nothing changes, so the rules let it pass.
    EXPECT_EQ(writeCode(userPath(QStringLiteral("founder")), user(QStringLiteral("founder"), true)), QString()) << "an unchanged rewrite";
    EXPECT_EQ(failure(db->doc(userPath(QStringLiteral("staff"))).deleteDocument()), kDenied);

    // Sessions: the user's own, or any in the hands of a manager or root.
    EXPECT_EQ(writeCode(own + QStringLiteral("/active_session/current"), {{"deviceId", "d1"}}), QString());
    EXPECT_EQ(writeCode(own + QStringLiteral("/session_events/18BCFE56800"), {{"type", "login"}}), QString());
    EXPECT_EQ(writeCode(userPath(QStringLiteral("founder")) + QStringLiteral("/active_session/current"), {{"deviceId", "d1"}}), kDenied);
    EXPECT_EQ(failure(db->doc(userPath(QStringLiteral("founder")) + QStringLiteral("/active_session/current")).get()), kDenied)
        << "another member's computer and address stay private";
    EXPECT_EQ(failure(db->collection(userPath(QStringLiteral("founder")) + QStringLiteral("/session_events")).get()), kDenied);
    EXPECT_EQ(failure(db->doc(own + QStringLiteral("/active_session/current")).get()), QString());

    identity->signIn(QStringLiteral("founder"));
    EXPECT_EQ(writeCode(own, {{"isManager", true}, {"email", "staff@example.org"}}), QString());
    EXPECT_EQ(writeCode(own + QStringLiteral("/active_session/current"), {{"deviceId", "__revoked__"}}), QString());
    EXPECT_EQ(failure(db->collection(own + QStringLiteral("/session_events")).get()), QString());
    EXPECT_EQ(value(db->doc(own).get()).get(QStringLiteral("name")), Value("Renamed"));
}

TEST_F(FirestoreAccessRules, DeactivatedOrUnverifiedMembersAreStoppedAtTheNextCall)
{
    const QString settings = QStringLiteral("companies/%1/modular_tank/root/organization_settings/global").arg(company);
    identity->signIn(QStringLiteral("staff"));
    QStringList errors;
    int snapshots = 0;
    ListenerRegistration reg = db->doc(settings).addSnapshotListener([&](const DocumentSnapshot &) { ++snapshots; },
                                                                      [&](const FirebaseException &e) { errors.append(e.code()); });
    // Waiting for the first snapshot makes sure the listener is running before the account is
    // deactivated; otherwise the error could come from its start.
    ASSERT_TRUE(testsupport::waitUntil([&] { return snapshots == 1; }));

    identity->signIn(QStringLiteral("founder"));
    succeed(db->doc(QStringLiteral("global_users/staff")).set({{"isActive", false}}, SetOptions::merge()));
    identity->signIn(QStringLiteral("staff"));
    EXPECT_EQ(readCode(settings), kDenied);
    // The refusal reaches the listener through its error callback, which may come later than the
    // refused read, hence the wait.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !errors.isEmpty(); }));
    EXPECT_EQ(errors, QStringList({kDenied}));

    // Once ended, the listener stays silent.
    identity->signIn(QStringLiteral("founder"));
    // A changed rate would bring a second snapshot if the listener still ran; the counts at the
    // end show none came.
    succeed(db->doc(settings).set({{"vatRate", 18}}, SetOptions::merge()));
    // Active again, so the unverified address is the one reason left to refuse the read that
    // follows.
    succeed(db->doc(QStringLiteral("global_users/staff")).set({{"isActive", true}, {"emailVerificationRequired", true}}, SetOptions::merge()));
    identity->signIn(QStringLiteral("staff"), /*emailVerified*/ false);
    EXPECT_EQ(readCode(settings), kDenied);
    // Same account and same record; the verified address alone turns the refusal around.
    identity->signIn(QStringLiteral("staff"), /*emailVerified*/ true);
    EXPECT_EQ(readCode(settings), QString());
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(snapshots, 1);
}

TEST_F(FirestoreAccessRules, FoundingATenantNeedsAnAccountWithoutOne)
{
    // A member cannot found a second tenant, nor bootstrap into someone else's.
    identity->signIn(QStringLiteral("staff"));
    EXPECT_EQ(writeCode(QStringLiteral("companies/newco"), {{"companyId", "newco"}}), kDenied);
    identity->signIn(QStringLiteral("drifter"));
    // The document claims root for its own author, which does not help it into a company founded
    // by someone else.
    EXPECT_EQ(writeCode(userPath(QStringLiteral("drifter")), user(QStringLiteral("drifter"), true)), kDenied);
    EXPECT_EQ(writeCode(QStringLiteral("companies/%1").arg(company), {{"companyId", company}}), kDenied) << "companies are create-only";

    // On an empty store an account without a tenant sees an empty list of companies.
    QTemporaryDir emptyDir;
    // Shares the identity, so drifter is still the one asking. With companies stored the same
    // listing is refused; here it succeeds with nothing in it.
    FirebaseFirestore empty = FirebaseFirestore::open(emptyDir.filePath(QStringLiteral("empty.db")), identity);
    EXPECT_TRUE(value(empty.collection(QStringLiteral("companies")).limit(1).get()).empty());
}
