/*
 * Checks who may read, list, write and delete which document when access rules guard the store.
 * The fixtures found a firm with a root, add members through the same guarded calls and then
 * switch the signed-in account between calls, since the store asks a shared identity who is
 * calling. Helpers reduce each attempt to an error code, with an empty string for success, so a
 * test reads as a series of callers and answers. Later parts test how rule patterns are chosen,
 * what happens without rules or a member model, and a limit on templates when two clients write at
 * once.
 */
#include "tests/cloud/store_test_support.h"

#include "tests/support/registered_back_end.h"
#include "tests/support/test_support.h"

#include "cloud/documents/access_rules.h"
#include "cloud/documents/rule_checks.h"
#include "cloud/documents/rule_context.h"
#include "features/auth/backend/account_access_rules.h"
#include "cloud/documents/document_constants.h"

#include <QCoroFuture>
#include <QDateTime>
#include <QPromise>

#include <functional>

using namespace cloud;
using namespace storetest;

namespace {

// A tenant founded the way sign-up does it: the founder's batch, then its global record; then
// a staff member added by the founder.
class FirestoreAccessRules : public ::testing::Test {
protected:
    // The store receives the shared identity when it opens, so a later signIn on that object
    // changes the caller without reopening anything. Founding has to come before addStaff, which
    // signs in as the founder and needs the company id. A test body therefore starts with the
    // founder signed in.
    void SetUp() override
    {
        identity = std::make_shared<TestIdentity>();
        db.emplace(DocumentStore::open(dir.filePath(QStringLiteral("store.db")), identity, {}, nullptr, testsupport::accessRulesFor(kRootAddress)));
        company = found(QStringLiteral("founder"));
        addStaff(QStringLiteral("staff"), company);
    }

    static inline const QString kRootAddress = QStringLiteral("Owner@Example.com ");

    // Returns the new company's id and leaves uid signed in, so a test that calls this midway must
    // sign its own caller in again. The company, its product root, its settings and the founder's
    // user record go into one commit; the rules have to judge them together, as none of them is
    // there beforehand to prove membership.
    QString found(const QString &uid)
    {
        identity->signIn(uid);
        const DocumentReference companyDoc = db->collection(QStringLiteral("companies")).doc();
        const QString c = companyDoc.id();
        WriteBatch batch = db->batch();
        batch.set(companyDoc, {{"companyId", c}, {"bootstrappedAt", FieldValue::serverTimestamp()}}, SetOptions::merge());
        batch.set(db->doc(QStringLiteral("companies/%1/modular_tank/root").arg(c)), {{"productId", "modular_tank"}}, SetOptions::merge());
        batch.set(db->doc(QStringLiteral("companies/%1/modular_tank/root/organization_settings/global").arg(c)), {{"kdvRate", 20}}, SetOptions::merge());
        batch.set(db->doc(QStringLiteral("companies/%1/users/%2").arg(c, uid)), user(uid, true));
        succeed(batch.commit());
        // Written after the batch because it points at the company. An account without a tenant
        // may name only a company it created itself, so that company has to be stored first.
        succeed(db->doc(QStringLiteral("global_users/") + uid).set(global(c, uid), SetOptions::merge()));
        return c;
    }

    // Added by the founder, who stays signed in.
    void addStaff(const QString &uid, const QString &c, const MapValue &extra = {})
    {
        // Whoever was signed in before is replaced, so callers sign in again afterwards. The
        // founder creates both records: the user record inside the company and the global one that
        // ties the account to it.
        identity->signIn(QStringLiteral("founder"));
        MapValue record = user(uid, false);
        // Extra values win over the defaults: {"isManager", true} replaces the false that user()
        // put there, and new keys are added.
        for (const auto &[key, value] : extra)
            record[key] = value;
        succeed(db->doc(QStringLiteral("companies/%1/users/%2").arg(c, uid)).set(record));
        succeed(db->doc(QStringLiteral("global_users/") + uid).set(global(c, uid), SetOptions::merge()));
    }

    // The one flag sets both isRoot and isManager, so a founder is both and a staff member
    // neither. The address is built from the uid, which is how the uid "owner" ends up with the
    // root address.
    static MapValue user(const QString &uid, bool root)
    {
        return {{"id", uid}, {"name", uid}, {"email", QString(uid + "@example.com")}, {"isRoot", root}, {"isManager", root}, {"mustChangePassword", true}};
    }
    static MapValue global(const QString &c, const QString &uid)
    {
        return {{"companyId", c}, {"email", QString(uid + "@example.com")}, {"productId", "modular_tank"}, {"isActive", true}, {"updatedAt", FieldValue::serverTimestamp()}};
    }

    // Failures that come before any request (a malformed path) count as the answer too.
    static QString codeOf(const std::function<QCoro::Task<void>()> &attempt)
    {
        // The attempt is a function and not a ready task, so that an exception thrown while the
        // path or the call is being built lands in this try as well. Both ways end in a code, and
        // an empty string means the call succeeded.
        try {
            return failure(attempt());
        } catch (const BackEndException &e) {
            return e.code();
        }
    }
    // A document read yields a value, but codeOf accepts only tasks without one. failure_task
    // bridges the two, and listCode does the same for a collection.
    QString readCode(const QString &path) { return codeOf([&] { return failure_task(db->doc(path).get()); }); }
    QString listCode(const QString &path) { return codeOf([&] { return failure_task(db->collection(path).get()); }); }
    // Merges, so fields that are not named stay as they are and a rule sees only the named ones
    // change. On a document that does not exist this creates it.
    QString writeCode(const QString &path, const MapValue &data)
    {
        return codeOf([&] { return db->doc(path).set(data, SetOptions::merge()); });
    }
    // Sets without merging, so the data is the entire document. The tests use it for paths that
    // should not exist yet.
    QString createCode(const QString &path, const MapValue &data)
    {
        return codeOf([&] { return db->doc(path).set(data); });
    }
    // Takes the task by value, so the coroutine's own frame keeps it alive until the await is
    // over. The result is dropped and a failure passes through to the caller.
    template<class T>
    static QCoro::Task<void> failure_task(QCoro::Task<T> task)
    {
        co_await std::move(task);
    }
    // Covers the fixture's own company only; paths into another firm are spelled out where they
    // are needed.
    QString userPath(const QString &uid) const { return QStringLiteral("companies/%1/users/%2").arg(company, uid); }

    QTemporaryDir dir;
    std::shared_ptr<TestIdentity> identity;
    std::optional<DocumentStore> db;
    QString company;
};

const QString kDenied = QStringLiteral("permission-denied");

// The Base64 text of `size` bytes that open and close like a JPEG, as the application's prepared
// profile photos do.
QString jpegBase64(int size = 16)
{
    // The size must be at least 6, or the four opening bytes and the two closing ones overlap.
    // Base64 turns three bytes into four characters, so the default 16 bytes give 24 characters
    // and 750,000 bytes give exactly 1,000,000.
    QByteArray bytes(size, 'x');
    bytes.replace(0, 4, QByteArray("\xFF\xD8\xFF\xE0", 4));
    bytes.replace(size - 2, 2, QByteArray("\xFF\xD9", 2));
    return QString::fromLatin1(bytes.toBase64());
}

} // namespace

TEST_F(FirestoreAccessRules, MembersReachTheirTenantAndNothingElse)
{
    // The plain member reads the settings, writes the product root and lists the users of its own
    // firm. These successes show that the refusals below come from the other firm and not from the
    // kind of path.
    identity->signIn(QStringLiteral("staff"));
    EXPECT_EQ(readCode(QStringLiteral("companies/%1/modular_tank/root/organization_settings/global").arg(company)), QString());
    EXPECT_EQ(writeCode(QStringLiteral("companies/%1/modular_tank/root").arg(company), {{"productId", "modular_tank"}}), QString());
    EXPECT_EQ(failure(db->collection(QStringLiteral("companies/%1/users").arg(company)).get()), QString());

    // found() leaves "rival" signed in, hence the second sign-in as staff.
    const QString other = found(QStringLiteral("rival"));
    identity->signIn(QStringLiteral("staff"));
    EXPECT_EQ(readCode(QStringLiteral("companies/%1/modular_tank/root").arg(other)), kDenied);
    EXPECT_EQ(writeCode(QStringLiteral("companies/%1/modular_tank/root").arg(other), {{"n", 1}}), kDenied);
    EXPECT_EQ(failure(db->collection(QStringLiteral("companies/%1/users").arg(other)).get()), kDenied);
    // No firm is involved in this path or the next. A path that no rule opens is refused even to a
    // signed-in member.
    EXPECT_EQ(readCode(QStringLiteral("offers/legacy")), kDenied);
    EXPECT_EQ(writeCode(QStringLiteral("somewhere/else"), {{"n", 1}}), kDenied);

    // Listing companies shows a member its own company only.
    const QuerySnapshot companies = value(db->collection(QStringLiteral("companies")).limit(1).get());
    // Two companies exist by now, and the query has no filter. The limit of 1 must apply after the
    // caller's own company has been picked out; otherwise the rival's could fill the single place,
    // depending on the generated ids.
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
    // The account may refresh the timestamp of its own record, but the three writes after it touch
    // values that decide access: whether it is active, which company it belongs to and whether its
    // address must be verified.
    EXPECT_EQ(writeCode(QStringLiteral("global_users/staff"), {{"updatedAt", FieldValue::serverTimestamp()}}), QString());
    EXPECT_EQ(writeCode(QStringLiteral("global_users/staff"), {{"isActive", false}}), kDenied);
    EXPECT_EQ(writeCode(QStringLiteral("global_users/staff"), {{"companyId", "elsewhere"}}), kDenied);
    EXPECT_EQ(writeCode(QStringLiteral("global_users/staff"), {{"emailVerificationRequired", true}}), kDenied);
    EXPECT_EQ(writeCode(QStringLiteral("global_users/newcomer"), global(company, QStringLiteral("newcomer"))), kDenied);
    // Narrowing the query to the caller's own company does not help a clerk. The same query
    // succeeds for the founder below, so it is the role that decides.
    EXPECT_EQ(failure(db->collection(QStringLiteral("global_users")).whereEqualTo("companyId", company).get()), kDenied);

    identity->signIn(QStringLiteral("founder"));
    EXPECT_EQ(readCode(QStringLiteral("global_users/staff")), QString());
    EXPECT_EQ(failure(db->collection(QStringLiteral("global_users")).whereEqualTo("companyId", company).get()), QString());
    // Even the root has to name its company in the query. The unfiltered list is refused as a
    // whole, not cut down to the records the caller may see.
    EXPECT_EQ(failure(db->collection(QStringLiteral("global_users")).get()), kDenied);
    // Moving an account to another company is closed to the root as well, not just to the account
    // itself.
    EXPECT_EQ(writeCode(QStringLiteral("global_users/staff"), {{"companyId", "elsewhere"}}), kDenied);

    // An account without a tenant may point its record only at a company it created itself.
    identity->signIn(QStringLiteral("drifter"));
    // This company exists but was created by the founder, so the drifter cannot attach itself to
    // it.
    EXPECT_EQ(writeCode(QStringLiteral("global_users/drifter"), global(company, QStringLiteral("drifter"))), kDenied);
    EXPECT_EQ(failure(db->collection(QStringLiteral("companies")).limit(1).get()), kDenied);
}

TEST_F(FirestoreAccessRules, UsersEditOnlyTheirNamePhotoAndPasswordFlag)
{
    identity->signIn(QStringLiteral("staff"));
    const QString own = userPath(QStringLiteral("staff"));
    EXPECT_EQ(writeCode(own, {{"name", "Renamed"}, {"profilePhotoBase64", jpegBase64()}}), QString());
    // The largest photo the application prepares (750,000 bytes) fits, and so does a web address.
    EXPECT_EQ(writeCode(own, {{"profilePhotoBase64", jpegBase64(750'000)}, {"profilePhotoUrl", "https://photos.example.com/a.jpg"}}), QString());
    // The third argument puts the password change one second after the current time, so it is
    // later than the record written in SetUp. With an older password the clearing below would be
    // refused.
    identity->signIn(QStringLiteral("staff"), true, QDateTime::currentMSecsSinceEpoch() + 1000);
    EXPECT_EQ(writeCode(own, {{"mustChangePassword", false}}), QString()) << "the password changed after the record asked for it";
    // The flag may go from true to false but not back. The write above has just cleared it, so
    // this one is a real change.
    EXPECT_EQ(writeCode(own, {{"mustChangePassword", true}}), kDenied);
    EXPECT_EQ(writeCode(own, {{"isManager", true}}), kDenied);
    EXPECT_EQ(writeCode(own, {{"email", "me@elsewhere.com"}}), kDenied);
    EXPECT_EQ(writeCode(userPath(QStringLiteral("founder")), {{"name", "Hijacked"}}), kDenied);
    // The founder's record was created from the same map, so no field differs. The rules judge the
    // difference and not the act of writing, which lets a clerk store another member's record
    // unchanged while the rename just above is refused.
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
    // The founder may set the flag that the clerk could not set for itself above.
    EXPECT_EQ(writeCode(own, {{"isManager", true}}), QString());
    EXPECT_EQ(writeCode(own + QStringLiteral("/active_session/current"), {{"deviceId", "__revoked__"}, {"sessionId", "__revoked__"}}), QString());
    EXPECT_EQ(failure(db->collection(own + QStringLiteral("/session_events")).get()), QString());
    // The name has survived the founder's later writes to the record, since they merged and did
    // not mention it.
    EXPECT_EQ(value(db->doc(own).get()).get(QStringLiteral("name")), Value("Renamed"));
}

TEST_F(FirestoreAccessRules, OnlyManagersCreateUsersAndOnlyTheRootHandsOutTheRootAddress)
{
    // Signs in the founder, as the next call does, so the two extra members exist before the first
    // caller is chosen. "boss" is a manager without being root, which separates the two roles in
    // this test.
    addStaff(QStringLiteral("boss"), company, {{"isManager", true}});
    addStaff(QStringLiteral("staff2"), company);
    const auto newUser = [](const QString &uid, const QString &email) {
        return MapValue{{"id", uid}, {"name", uid}, {"email", email}, {"isManager", false}, {"mustChangePassword", true}};
    };

    identity->signIn(QStringLiteral("staff"));
    EXPECT_EQ(createCode(userPath(QStringLiteral("n1")), newUser(QStringLiteral("n1"), QStringLiteral("n1@example.com"))), kDenied);
    // The same rename succeeds for "boss" further down, so the refusal rests on the caller's role
    // and not on the data.
    EXPECT_EQ(writeCode(userPath(QStringLiteral("staff2")), {{"name", "Renamed"}}), kDenied);
    EXPECT_EQ(writeCode(userPath(QStringLiteral("staff2")), {{"createOrders", true}}), kDenied);

    identity->signIn(QStringLiteral("boss"));
    EXPECT_EQ(createCode(userPath(QStringLiteral("n1")), newUser(QStringLiteral("n1"), QStringLiteral("n1@example.com"))), QString());
    // The leading blank and the capitals must not hide that this is the root address. The user is
    // not created, so the path is still free when the founder takes it below with the plain
    // spelling.
    EXPECT_EQ(createCode(userPath(QStringLiteral("n2")), newUser(QStringLiteral("n2"), QStringLiteral(" owner@EXAMPLE.com"))), kDenied)
        << "whoever verifies that address becomes root";
    EXPECT_EQ(writeCode(userPath(QStringLiteral("staff2")), {{"name", "Renamed"}}), QString());

    identity->signIn(QStringLiteral("founder"));
    EXPECT_EQ(createCode(userPath(QStringLiteral("n2")), newUser(QStringLiteral("n2"), QStringLiteral("owner@example.com"))), QString());
}

TEST_F(FirestoreAccessRules, DeactivatedOrUnverifiedMembersAreStoppedAtTheNextCall)
{
    const QString settings = QStringLiteral("companies/%1/modular_tank/root/organization_settings/global").arg(company);
    identity->signIn(QStringLiteral("staff"));
    QStringList errors;
    int snapshots = 0;
    // The listener is opened by the staff member while access is still granted. The registration
    // is kept in a local variable until the end of the test, so that silence later on cannot come
    // from it having been dropped.
    ListenerRegistration reg = db->doc(settings).addSnapshotListener([&](const DocumentSnapshot &) { ++snapshots; },
                                                                      [&](const BackEndException &e) { errors.append(e.code()); });
    // Waiting for the first snapshot makes sure the listener is running before access is taken
    // away. Otherwise the refusal could hit its start and not a live listener.
    ASSERT_TRUE(testsupport::waitUntil([&] { return snapshots == 1; }));

    identity->signIn(QStringLiteral("founder"));
    succeed(db->doc(QStringLiteral("global_users/staff")).set({{"isActive", false}}, SetOptions::merge()));
    identity->signIn(QStringLiteral("staff"));
    EXPECT_EQ(readCode(settings), kDenied);
    // The listener has to learn of the change by itself: nobody touched the settings document it
    // watches, only the global record that its permission depends on.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !errors.isEmpty(); }));
    EXPECT_EQ(errors, QStringList({kDenied}));

    // Once ended, the listener stays silent.
    identity->signIn(QStringLiteral("founder"));
    // Changes the watched document. A listener that was still running would deliver a second
    // snapshot, which the counts at the end would show.
    succeed(db->doc(settings).set({{"kdvRate", 18}}, SetOptions::merge()));
    succeed(db->doc(QStringLiteral("global_users/staff")).set({{"isActive", true}, {"emailVerificationRequired", true}}, SetOptions::merge()));
    // The account is active again but now requires a verified address, so the same read fails or
    // succeeds by the sign-in state alone, with no write in between.
    identity->signIn(QStringLiteral("staff"), /*emailVerified*/ false);
    EXPECT_EQ(readCode(settings), kDenied);
    identity->signIn(QStringLiteral("staff"), /*emailVerified*/ true);
    EXPECT_EQ(readCode(settings), QString());
    // Regained access does not revive the ended listener: one error and one snapshot remain the
    // totals, although the document changed and the member can read it again.
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(snapshots, 1);
}

TEST_F(FirestoreAccessRules, FoundingATenantNeedsAnAccountWithoutOne)
{
    // A member cannot found a second tenant, nor bootstrap into someone else's.
    identity->signIn(QStringLiteral("staff"));
    // The staff member already belongs to a firm, so creating a company is refused. The drifter
    // has none and is stopped below for another reason: it tries to enter or rewrite a firm that
    // exists.
    EXPECT_EQ(writeCode(QStringLiteral("companies/newco"), {{"companyId", "newco"}}), kDenied);
    identity->signIn(QStringLiteral("drifter"));
    EXPECT_EQ(writeCode(userPath(QStringLiteral("drifter")), user(QStringLiteral("drifter"), true)), kDenied);
    EXPECT_EQ(writeCode(QStringLiteral("companies/%1").arg(company), {{"companyId", company}}), kDenied) << "companies are create-only";

    // On an empty store an account without a tenant sees an empty list of companies.
    QTemporaryDir emptyDir;
    // A directory of its own keeps this store free of the fixture's company, and the shared
    // identity still has the drifter signed in. Where companies exist, the same query by the same
    // account is refused in an earlier test; here it succeeds with nothing in it.
    DocumentStore empty = DocumentStore::open(emptyDir.filePath(QStringLiteral("empty.db")), identity, {}, nullptr, testsupport::registeredAccessRules());
    EXPECT_TRUE(value(empty.collection(QStringLiteral("companies")).limit(1).get()).empty());
}

namespace {

// The firm the crafted client attacks from inside: the founder (root), two managers, a clerk and
// the holder of the deployment's root-administrator address; and a second firm next door.
class CraftedClient : public FirestoreAccessRules {
protected:
    // Builds on the firm of the base fixture. addStaff can only act for the founder's company, so
    // the rival firm, which changes the caller, comes after it. The last sign-in leaves the
    // founder as caller, and the tests choose their own from there.
    void SetUp() override
    {
        FirestoreAccessRules::SetUp();
        const MapValue manager = {{"isManager", true},     {"viewAllRecords", true}, {"viewFinancialRecords", true}, {"createQuotes", true},
                                  {"createOrders", true},  {"approveOrders", true},  {"enterProductionStages", true},
                                  {"enterAssemblyAndDelivery", true}, {"mustChangePassword", false}};
        addStaff(QStringLiteral("boss"), company, manager);
        addStaff(QStringLiteral("deputy"), company, manager);
        addStaff(QStringLiteral("owner"), company);
        rival = found(QStringLiteral("rival"));
        identity->signIn(QStringLiteral("staff"));
        // The clerk's history needs a stored entry, so that the later rewrite and deletion meet an
        // existing document and are not judged as a creation.
        succeed(db->doc(userPath(QStringLiteral("staff")) + QStringLiteral("/session_events/18BCFE56800")).set({{"type", "login"}}));
        identity->signIn(QStringLiteral("founder"));
        succeed(db->doc(userPath(QStringLiteral("founder")) + QStringLiteral("/active_session/current")).set({{"deviceId", "d0"}}));
    }

    QString settingsPath() const { return QStringLiteral("companies/%1/modular_tank/root/organization_settings/global").arg(company); }

    QString rival;
};

// One row of the table below: who calls, what it tries and the code it must get. `what` only names
// the row in a failure message, and `run` is called after the caller has signed in, so it must not
// sign in by itself.
struct Attempt {
    const char *caller;
    const char *what;
    std::function<QString(CraftedClient &)> run;
    const char *expected;
};

} // namespace

// Drives the table row by row against one store. Rows expected to fail leave it unchanged, and the
// state is read once more at the end to confirm that for the founder and the clerk.
TEST_F(CraftedClient, EveryAttemptIsAnsweredWithItsCode)
{
    // Hides the inherited user(), which builds a record; inside this test the name stands for the
    // path of a user's document.
    const auto user = [this](const char *uid) -> QString { return userPath(QString::fromLatin1(uid)); };
    const auto seat = [this](const char *uid) -> QString { return userPath(QString::fromLatin1(uid)) + QStringLiteral("/active_session/current"); };
    const auto events = [this](const char *uid) -> QString { return userPath(QString::fromLatin1(uid)) + QStringLiteral("/session_events"); };
    // Rows run in order and may build on each other. Updating an absent document gives "not-found"
    // inside the caller's own firm but "permission-denied" in the next one, so the answer does not
    // reveal what exists there. The size row writes 614,400 characters that take two bytes each in
    // UTF-8: 1,228,800 bytes, above the 1,048,576 of one MiB although the character count is below
    // it.
    const std::vector<Attempt> table = {
        // A manager that is not the root.
        {"boss", "makes itself root", [&](auto &) { return writeCode(user("boss"), {{"isRoot", true}}); }, "permission-denied"},
        {"boss", "makes a clerk root", [&](auto &) { return writeCode(user("staff"), {{"isRoot", true}}); }, "permission-denied"},
        {"boss", "strips the root of its manager flag", [&](auto &) { return writeCode(user("founder"), {{"isManager", false}}); }, "permission-denied"},
        {"boss", "renames the root", [&](auto &) { return writeCode(user("founder"), {{"name", "Nobody"}}); }, "permission-denied"},
        {"boss", "renames the holder of the root address", [&](auto &) { return writeCode(user("owner"), {{"name", "Nobody"}}); }, "permission-denied"},
        {"boss", "deactivates the root", [&](auto &) { return writeCode(QStringLiteral("global_users/founder"), {{"isActive", false}}); }, "permission-denied"},
        {"boss", "deactivates itself", [&](auto &) { return writeCode(QStringLiteral("global_users/boss"), {{"isActive", false}}); }, "permission-denied"},
        {"boss", "changes another manager's flags", [&](auto &) { return writeCode(user("deputy"), {{"approveOrders", false}}); }, "permission-denied"},
        {"boss", "demotes another manager", [&](auto &) { return writeCode(user("deputy"), {{"isManager", false}}); }, "permission-denied"},
        {"boss", "changes its own flags", [&](auto &) { return writeCode(user("boss"), {{"approveOrders", false}}); }, "permission-denied"},
        {"boss", "changes a clerk's address", [&](auto &) { return writeCode(user("staff"), {{"email", "staff@example.org"}}); }, "permission-denied"},
        {"boss", "sets a clerk's password flag", [&](auto &) { return writeCode(user("staff"), {{"mustChangePassword", false}}); }, "permission-denied"},
        {"boss", "creates a root user", [&](auto &) { return createCode(user("newroot"), {{"id", "newroot"}, {"name", "N"}, {"email", "n@example.com"}, {"isRoot", true}}); }, "permission-denied"},
        {"boss", "creates a user without a name", [&](auto &) { return createCode(user("noname"), {{"id", "noname"}, {"email", "n@example.com"}}); }, "permission-denied"},
        {"boss", "deletes the root's record", [&](auto &) { return codeOf([&] { return db->doc(user("founder")).deleteDocument(); }); }, "permission-denied"},
        {"boss", "reads the root's seat", [&](auto &) { return readCode(seat("founder")); }, "permission-denied"},
        {"boss", "lists the root's session history", [&](auto &) { return listCode(events("founder")); }, "permission-denied"},
        {"boss", "writes a seat that is no revocation", [&](auto &) { return writeCode(seat("staff"), {{"deviceId", "d9"}, {"sessionId", "s9"}}); }, "permission-denied"},
        {"boss", "revokes the root's seat", [&](auto &) { return writeCode(seat("founder"), {{"deviceId", "__revoked__"}, {"sessionId", "__revoked__"}}); }, "permission-denied"},
        {"boss", "adds a revocation to the root's history", [&](auto &) { return createCode(events("founder") + QStringLiteral("/18BCFE56801"), {{"type", "admin_revoked"}, {"initiatedByUserId", "boss"}}); }, "permission-denied"},
        {"boss", "adds a login to a clerk's history", [&](auto &) { return createCode(events("staff") + QStringLiteral("/18BCFE56802"), {{"type", "login"}}); }, "permission-denied"},
        {"boss", "reads a clerk's notification preferences", [&](auto &) { return readCode(user("staff") + QStringLiteral("/notification_preferences/global")); }, "permission-denied"},
        // A clerk.
        {"staff", "raises its own rights", [&](auto &) { return writeCode(user("staff"), {{"createQuotes", true}}); }, "permission-denied"},
        {"staff", "names itself with a number", [&](auto &) { return writeCode(user("staff"), {{"name", 42}}); }, "permission-denied"},
        {"staff", "names itself with blanks", [&](auto &) { return writeCode(user("staff"), {{"name", "   "}}); }, "permission-denied"},
        {"staff", "names itself at length", [&](auto &) { return writeCode(user("staff"), {{"name", QString(features::auth::AccountAccessRules::kMaxUserNameLength + 1, QLatin1Char('a'))}}); }, "permission-denied"},
        {"staff", "writes a photo that is a number", [&](auto &) { return writeCode(user("staff"), {{"profilePhotoBase64", 7}}); }, "permission-denied"},
        {"staff", "writes an oversized photo", [&](auto &) { return writeCode(user("staff"), {{"profilePhotoBase64", QString(features::auth::AccountAccessRules::kMaxPhotoBase64Length + 1, QLatin1Char('A'))}}); }, "permission-denied"},
        {"staff", "writes a photo that is not Base64", [&](auto &) { return writeCode(user("staff"), {{"profilePhotoBase64", "not an image!"}}); }, "permission-denied"},
        {"staff", "writes a photo that is no JPEG", [&](auto &) { return writeCode(user("staff"), {{"profilePhotoBase64", QString::fromLatin1(QByteArray("\x89PNG\r\n\x1a\n").toBase64())}}); }, "permission-denied"},
        {"staff", "points its photo at a local file", [&](auto &) { return writeCode(user("staff"), {{"profilePhotoUrl", "file:///etc/passwd"}}); }, "permission-denied"},
        {"staff", "points its photo at another scheme", [&](auto &) { return writeCode(user("staff"), {{"profilePhotoUrl", "smb://fileserver/share/me.jpg"}}); }, "permission-denied"},
        {"staff", "writes a photo address at length", [&](auto &) { return writeCode(user("staff"), {{"profilePhotoUrl", QString(features::auth::AccountAccessRules::kMaxPhotoUrlLength + 1, QLatin1Char('h'))}}); }, "permission-denied"},
        {"staff", "clears its password flag without a new password", [&](auto &) { return writeCode(user("staff"), {{"mustChangePassword", false}}); }, "permission-denied"},
        {"staff", "writes its password flag as text", [&](auto &) { return writeCode(user("staff"), {{"mustChangePassword", "no"}}); }, "permission-denied"},
        {"staff", "changes its global address", [&](auto &) { return writeCode(QStringLiteral("global_users/staff"), {{"email", "me@elsewhere.com"}}); }, "permission-denied"},
        {"staff", "writes the firm's rates", [&](auto &) { return writeCode(settingsPath(), {{"usdRate", 1.0}}); }, "permission-denied"},
        {"staff", "reads a manager's seat", [&](auto &) { return readCode(seat("boss")); }, "permission-denied"},
        {"staff", "rewrites its own session history", [&](auto &) { return writeCode(events("staff") + QStringLiteral("/18BCFE56800"), {{"type", "logout"}}); }, "permission-denied"},
        {"staff", "deletes its own session history", [&](auto &) { return codeOf([&] { return db->doc(events("staff") + QStringLiteral("/18BCFE56800")).deleteDocument(); }); }, "permission-denied"},
        {"staff", "reads a manager's inbox", [&](auto &) { return listCode(user("boss") + QStringLiteral("/notification_inbox")); }, "permission-denied"},
        {"staff", "deletes a manager's push token", [&](auto &) { return codeOf([&] { return db->doc(user("boss") + QStringLiteral("/notification_tokens/dev1")).deleteDocument(); }); }, "permission-denied"},
        {"staff", "writes a manager's read receipt", [&](auto &) { return writeCode(user("boss") + QStringLiteral("/announcement_reads/a1"), {{"announcementId", "a1"}}); }, "permission-denied"},
        {"staff", "writes under a user collection no feature owns", [&](auto &) { return writeCode(user("staff") + QStringLiteral("/secrets/x"), {{"n", 1}}); }, "permission-denied"},
        {"staff", "updates a missing document of its own firm", [&](auto &) { return codeOf([&] { return db->doc(QStringLiteral("companies/%1/spare_product/root").arg(company)).update({{"n", 1}}); }); }, "not-found"},
        {"staff", "updates a missing document of the next firm", [&](auto &) { return codeOf([&] { return db->doc(QStringLiteral("companies/%1/spare_product/root").arg(rival)).update({{"n", 1}}); }); }, "permission-denied"},
        {"staff", "updates an existing document of the next firm", [&](auto &) { return codeOf([&] { return db->doc(QStringLiteral("companies/%1/modular_tank/root").arg(rival)).update({{"n", 1}}); }); }, "permission-denied"},
        // Caps, whoever writes.
        {"staff", "writes a document over 1 MiB", [&](auto &) { return writeCode(QStringLiteral("companies/%1/modular_tank/root").arg(company), {{"blob", QString(600 * 1024, QChar(0x00e9))}}); }, "invalid-argument"},
        {"staff", "writes too many fields", [&](auto &) {
             // The loop includes the limit itself, so the map holds one field more than a document
             // may have.
             MapValue many;
             for (int i = 0; i <= documents::kMaxFieldsPerDocument; ++i)
                 many.emplace(QStringLiteral("f%1").arg(i), Value(i));
             return writeCode(QStringLiteral("companies/%1/modular_tank/root").arg(company), many);
         }, "invalid-argument"},
        {"staff", "nests a path too deep", [&](auto &) {
             // Starts with four segments and adds two at a time, so the path still names a
             // document and not a collection. The loop ends when the slashes reach the limit; a
             // path has one segment more than slashes, so it is then over the limit.
             QString path = QStringLiteral("companies/%1/modular_tank/root").arg(company);
             while (path.count(QLatin1Char('/')) < documents::kMaxPathSegments)
                 path += QStringLiteral("/c/d");
             return writeCode(path, {{"n", 1}});
         }, "invalid-argument"},
        {"staff", "names a document with a control character", [&](auto &) { return writeCode(QStringLiteral("companies/%1/modular_tank/root/notes/a").arg(company) + QChar(0x07) + QStringLiteral("b"), {{"n", 1}}); }, "invalid-argument"},
        {"staff", "names a document with a lone surrogate", [&](auto &) { return writeCode(QStringLiteral("companies/%1/modular_tank/root/notes/").arg(company) + QChar(0xd800), {{"n", 1}}); }, "invalid-argument"},
        // An account without a firm.
        {"drifter", "founds two firms in one batch", [&](auto &) {
             // Founding one firm is open to this account, as the next row shows, so the two
             // creations have to be judged together. The batch fails as a whole and leaves neither
             // company behind.
             WriteBatch batch = db->batch();
             batch.set(db->doc(QStringLiteral("companies/drift1")), {{"companyId", "drift1"}});
             batch.set(db->doc(QStringLiteral("companies/drift2")), {{"companyId", "drift2"}});
             return failure(batch.commit());
         }, "permission-denied"},
        {"drifter", "founds a second firm after the first", [&](auto &) {
             // The first creation has to succeed for the row to mean anything. If it were refused,
             // the prefixed text could not equal the expected code, so a wrong reason for the
             // refusal cannot pass unnoticed.
             const QString first = createCode(QStringLiteral("companies/drift3"), {{"companyId", "drift3"}});
             return first.isEmpty() ? createCode(QStringLiteral("companies/drift4"), {{"companyId", "drift4"}}) : QStringLiteral("first refused: ") + first;
         }, "permission-denied"},
        {"drifter", "claims a global record under another address", [&](auto &) {
             // Depends on the row before it: drift3 exists by now and belongs to this account. The
             // company is therefore acceptable, and the foreign address is what is left to refuse.
             return writeCode(QStringLiteral("global_users/drifter"), {{"companyId", "drift3"}, {"email", "owner@example.com"}, {"isActive", true}});
         }, "permission-denied"},
        // The holder of the root address may promote only itself.
        {"owner", "makes a clerk a manager through its address", [&](auto &) { return writeCode(user("staff"), {{"isRoot", true}}); }, "permission-denied"},
        {"owner", "changes its own address", [&](auto &) { return writeCode(user("owner"), {{"email", "o@example.org"}}); }, "permission-denied"},
    };
    // Each row signs its caller in anew, since the one before may have used another account. The
    // trace adds caller and action to a failure, which would otherwise point at the same statement
    // for every row.
    for (const Attempt &attempt : table) {
        SCOPED_TRACE(std::string(attempt.caller) + " " + attempt.what);
        identity->signIn(QString::fromLatin1(attempt.caller));
        EXPECT_EQ(attempt.run(*this), QString::fromLatin1(attempt.expected));
    }

    // Nothing of the refused attempts reached the store.
    identity->signIn(QStringLiteral("founder"));
    // A code alone does not prove that nothing was written, so the values the rows tried to change
    // are read back: the founder is still root and active, and the clerk keeps its original name.
    const Value founderIsRoot = value(db->doc(userPath(QStringLiteral("founder"))).get()).get(QStringLiteral("isRoot"));
    EXPECT_EQ(founderIsRoot, Value(true));
    EXPECT_EQ(value(db->doc(userPath(QStringLiteral("staff"))).get()).get(QStringLiteral("name")), Value("staff"));
    EXPECT_TRUE(value(db->doc(QStringLiteral("global_users/founder")).get()).get(QStringLiteral("isActive")).toBool());
}

TEST_F(CraftedClient, TheLegitimateWriteBacksAndAdministrationStillWork)
{
    // The holder of the verified root address marks its own record as the root's.
    const MapValue promotion = {{"isRoot", true},       {"isManager", true},     {"viewAllRecords", true},        {"createQuotes", true},
                                {"createOrders", true}, {"approveOrders", true}, {"enterProductionStages", true}, {"enterAssemblyAndDelivery", true}};
    // The same account sends the same map twice, and only the verification of its address differs.
    // The record's own flags say nothing of being root at that point.
    identity->signIn(QStringLiteral("owner"), /*emailVerified*/ false);
    EXPECT_EQ(writeCode(userPath(QStringLiteral("owner")), promotion), kDenied) << "an unverified address proves nothing";
    identity->signIn(QStringLiteral("owner"));
    EXPECT_EQ(writeCode(userPath(QStringLiteral("owner")), promotion), QString());

    // Any member's read repairs a manager's record with the rights that being a manager implies,
    // and only that.
    identity->signIn(QStringLiteral("founder"));
    // Takes away one right that goes with being a manager, which makes the record incomplete and
    // gives the clerk's write below something to restore.
    succeed(db->doc(userPath(QStringLiteral("boss"))).update({{"viewFinancialRecords", false}}));
    identity->signIn(QStringLiteral("staff"));
    // The restored right alone would be accepted, as the next write shows. The name makes the
    // write fail as a whole, and the permitted half is not stored either.
    EXPECT_EQ(writeCode(userPath(QStringLiteral("boss")), {{"viewFinancialRecords", true}, {"name", "Boss"}}), kDenied);
    EXPECT_EQ(writeCode(userPath(QStringLiteral("boss")), {{"viewFinancialRecords", true}}), QString());
    // The full-map write-back of a record written before some keys existed changes nothing the
    // application reads, so a clerk's read may store it.
    identity->signIn(QStringLiteral("founder"));
    // The record has an id, a name and an address and none of the flags, so an absent flag has to
    // count as false in what follows.
    succeed(db->doc(userPath(QStringLiteral("old"))).set({{"id", "old"}, {"name", "Old"}, {"email", "old@example.com"}}));
    identity->signIn(QStringLiteral("staff"));
    // The three stored values are repeated and the rest is null or false. With the seven rights
    // added below, fifteen keys are written and twelve of them are new, yet none grants anything.
    // A single true among them would be a change of rights, which a clerk may not make.
    MapValue full = {{"id", "old"}, {"name", "Old"}, {"email", "old@example.com"}, {"profilePhotoUrl", Value()}, {"profilePhotoBase64", Value()},
                     {"isRoot", false}, {"isManager", false}, {"mustChangePassword", false}};
    for (const char *key : {"viewAllRecords", "viewFinancialRecords", "createQuotes", "createOrders", "approveOrders", "enterProductionStages",
                            "enterAssemblyAndDelivery"})
        full.emplace(QString::fromLatin1(key), Value(false));
    EXPECT_EQ(writeCode(userPath(QStringLiteral("old")), full), QString());

    // A clerk clears its password flag once its password is newer than the record.
    identity->signIn(QStringLiteral("staff"), true, QDateTime::currentMSecsSinceEpoch() + 1000);
    // The flag and the name change in one write, so the rules have to accept a combination of
    // fields that are each allowed. The sign-in above supplies the newer password time.
    EXPECT_EQ(writeCode(userPath(QStringLiteral("staff")), {{"mustChangePassword", false}, {"name", "Clerk"}}), QString());
    EXPECT_EQ(writeCode(userPath(QStringLiteral("staff")) + QStringLiteral("/notification_preferences/global"), {{"orders", true}}), QString());
    EXPECT_EQ(listCode(userPath(QStringLiteral("staff")) + QStringLiteral("/notification_inbox")), QString());
    EXPECT_EQ(writeCode(userPath(QStringLiteral("staff")) + QStringLiteral("/announcement_reads/a1"),
                        {{"announcementId", "a1"}, {"readAt", Timestamp::fromMillisecondsSinceEpoch(1)}}),
              QString());

    // A manager gives a clerk rights, revokes its seat with an entry in its history, keeps the
    // firm's rates; the root demotes a manager, but not the last one.
    identity->signIn(QStringLiteral("boss"));
    // The target is a clerk. The table in the other test refuses the same manager when it changes
    // its own flags or those of another manager.
    EXPECT_EQ(writeCode(userPath(QStringLiteral("staff")), {{"createQuotes", true}, {"createOrders", true}}), QString());
    // Both fields must carry the revocation mark. Any other device and session from a manager are
    // refused in the table, so a manager can empty a clerk's seat but not take it.
    EXPECT_EQ(writeCode(userPath(QStringLiteral("staff")) + QStringLiteral("/active_session/current"), {{"deviceId", "__revoked__"}, {"sessionId", "__revoked__"}}), QString());
    EXPECT_EQ(createCode(userPath(QStringLiteral("staff")) + QStringLiteral("/session_events/18BCFE56900"), {{"type", "admin_revoked"}, {"initiatedByUserId", "boss"}}), QString());
    EXPECT_EQ(listCode(userPath(QStringLiteral("staff")) + QStringLiteral("/session_events")), QString());
    // Placed after the clerk's own calls, because a deactivated account is refused from its next
    // call on.
    EXPECT_EQ(writeCode(QStringLiteral("global_users/staff"), {{"isActive", false}}), QString());
    EXPECT_EQ(writeCode(settingsPath(), {{"usdRate", 32.5}}), QString());
    identity->signIn(QStringLiteral("founder"));
    EXPECT_EQ(writeCode(settingsPath(), {{"eurRate", 35.1}}), QString());
    // The root may do to another manager what "boss" is refused in the table.
    EXPECT_EQ(writeCode(userPath(QStringLiteral("deputy")), {{"isManager", false}}), QString());
    EXPECT_EQ(writeCode(userPath(QStringLiteral("boss")), {{"isManager", false}}), QString()) << "the root still is a manager";
    EXPECT_EQ(writeCode(userPath(QStringLiteral("owner")), {{"isManager", false}}), kDenied) << "the record with the root address is the root's own";
}

// A store built without the features' rules refuses everything, even the founder its own firm.
TEST_F(FirestoreAccessRules, AStoreWithoutRegisteredRulesRefusesEveryone)
{
    // Opens the fixture's own file a second time, without passing any rules. The data and the
    // founder's records are all there, so the refusals come from the absence of rules and not from
    // absent documents.
    DocumentStore bare = DocumentStore::open(dir.filePath(QStringLiteral("store.db")), identity);
    identity->signIn(QStringLiteral("founder"));
    EXPECT_EQ(failure(bare.doc(QStringLiteral("companies/%1").arg(company)).get()), kDenied);
    EXPECT_EQ(failure(bare.collection(QStringLiteral("companies/%1/users").arg(company)).get()), kDenied);
    EXPECT_EQ(failure(bare.doc(QStringLiteral("companies/%1/modular_tank/root").arg(company)).set({{"n", 2}})), kDenied);
}

// The most specific pattern decides, whichever feature registered first; a malformed pattern is
// not taken.
// Without a member model a rule that asks about members neither allows nor refuses: the call
// fails, even where the rule swallows the failure and says no, so a missing registration never
// passes for a refusal.
TEST_F(FirestoreAccessRules, AMemberQuestionWithoutAMemberModelFailsTheCall)
{
    // Holds rules but no member model, unlike the sets that the fixtures pass to their stores.
    // Both rules ask about membership: the first lets the failure through, the second catches it.
    auto rules = std::make_shared<AccessRuleSet>();
    rules->add(AccessRuleSet::Rule{QStringLiteral("companies/{c}"), RuleChecks::memberRead, {}, {}, {}, {}});
    rules->add(AccessRuleSet::Rule{QStringLiteral("companies/{c}/notes/{id}"),
                                   [](RuleContext &ctx, const AccessRuleSet::Vars &v, const StoredDocument *) {
                                       try {
                                           // The catch would turn the failure into a plain "no",
                                           // which the caller would see as "permission-denied".
                                           // The test expects "failed-precondition" all the same,
                                           // so the failed question has to be remembered outside
                                           // the rule's own result.
                                           return ctx.isManagerOrRoot(v[QStringLiteral("c")]);
                                       } catch (const BackEndException &) {
                                           return false;
                                       }
                                   },
                                   {}, {}, {}, {}});
    DocumentStore unmodelled = DocumentStore::open(dir.filePath(QStringLiteral("store.db")), identity, {}, nullptr, rules);
    identity->signIn(QStringLiteral("founder"));
    EXPECT_EQ(failure(unmodelled.doc(QStringLiteral("companies/%1").arg(company)).get()), QStringLiteral("failed-precondition"));
    EXPECT_EQ(failure(unmodelled.doc(QStringLiteral("companies/%1/notes/n1").arg(company)).get()), QStringLiteral("failed-precondition"));
    // Lets the gap be found from the rule set itself, without a read that has to run into it
    // first.
    EXPECT_THROW(rules->requireMemberModel(), BackEndException);
}

TEST(AccessRuleSet, TheMostSpecificPatternDecidesWhateverTheOrder)
{
    // Builds a new set for each call, so the order of registration is the only thing that varies.
    // The pattern is copied out before the set, which owns the rule, goes away; no match gives an
    // empty string.
    const auto findIn = [](const std::vector<QString> &patterns, const QString &path) {
        AccessRuleSet set;
        for (const QString &pattern : patterns)
            set.add(AccessRuleSet::Rule{pattern, {}, {}, {}, {}, {}});
        AccessRuleSet::Vars vars;
        const AccessRuleSet::Rule *rule = set.find(path.split(QLatin1Char('/')), vars);
        return rule ? rule->pattern : QString();
    };
    const std::vector<QString> patterns = {QStringLiteral("companies/{c}/{rest=**}"), QStringLiteral("companies/{c}/{product}/root"),
                                           QStringLiteral("companies/{c}/users/{uid}"), QStringLiteral("companies/{c}/users/{uid}/{rest=**}"),
                                           QStringLiteral("companies/{c}/{product}/root/offers/{id}")};
    struct Case {
        const char *path;
        const char *decidedBy;
    };
    // The first path fits both companies/{c}/users/{uid} and companies/{c}/{product}/root, the
    // latter with "users" as the product. The literal that comes earlier in the path wins, so
    // "users" beats the later "root". The catch-all gets "tank/other" only because nothing
    // narrower fits, and a path outside the companies finds no rule.
    for (const Case &c : {Case{"companies/f/users/root", "companies/{c}/users/{uid}"},
                          Case{"companies/f/users/root/offers/o1", "companies/{c}/users/{uid}/{rest=**}"},
                          Case{"companies/f/tank/root/offers/o1", "companies/{c}/{product}/root/offers/{id}"},
                          Case{"companies/f/tank/root", "companies/{c}/{product}/root"},
                          Case{"companies/f/tank/other", "companies/{c}/{rest=**}"}, Case{"global_users/u1", ""}}) {
        // Runs each path against both orders; a search that took the first or the last fitting
        // pattern would fail in one of them.
        std::vector<QString> reversed(patterns.rbegin(), patterns.rend());
        EXPECT_EQ(findIn(patterns, QString::fromLatin1(c.path)), QString::fromLatin1(c.decidedBy)) << c.path;
        EXPECT_EQ(findIn(reversed, QString::fromLatin1(c.path)), QString::fromLatin1(c.decidedBy)) << c.path;
    }

    AccessRuleSet set;
    set.add(AccessRuleSet::Rule{QStringLiteral("companies/{c}"), {}, {}, {}, {}, {}});
    // Three malformed shapes: a rest wildcard that is not the last segment, an empty segment in
    // the middle and an empty pattern.
    for (const char *bad : {"companies/{rest=**}/users", "companies//users", ""}) {
        try {
            set.add(AccessRuleSet::Rule{QString::fromLatin1(bad), {}, {}, {}, {}, {}});
            ADD_FAILURE() << bad << " was taken";
        } catch (const BackEndException &e) {
            EXPECT_EQ(e.code(), QStringLiteral("invalid-argument")) << bad;
        }
    }
}

namespace {

// A firm's configurator templates as the rules see them: the founder (the root), a second
// manager on a client of its own, and the staff member of the fixture.
class ConfiguratorTemplateRules : public FirestoreAccessRules {
protected:
    // The base fixture opens the store and founds the firm before the manager can be added. The
    // manager then gets an identity and a store object of its own on the same file, so two
    // accounts can be signed in at once; with the shared identity, one sign-in would replace the
    // other.
    void SetUp() override
    {
        FirestoreAccessRules::SetUp();
        addStaff(QStringLiteral("manager"), company, {{"isManager", true}});
        managerIdentity = std::make_shared<TestIdentity>();
        managerIdentity->signIn(QStringLiteral("manager"));
        managerDb.emplace(DocumentStore::open(dir.filePath(QStringLiteral("store.db")), managerIdentity, {}, nullptr,
                                                 testsupport::accessRulesFor(kRootAddress)));
    }

    QString templatePath(const QString &id) const
    {
        return QStringLiteral("companies/%1/modular_tank/root/configurator_templates/%2").arg(company, id);
    }
    // The id spells out the numbers that the document holds: idOf(3, 4) gives "a3_0_b4_0_h1_0".
    // templateOf has to be called with the same pair, or the rules refuse the creation.
    static QString idOf(int a, int b) { return QStringLiteral("a%1_0_b%2_0_h1_0").arg(a).arg(b); }
    // The values with no parameter match the fixed parts of idOf: both halves false for the "_0"
    // and 1 for the "h1". createdBy and updatedBy take the same uid, which has to be the caller's.
    static MapValue templateOf(int a, int b, const QString &by, const QString &description = QStringLiteral("Tank"))
    {
        return {{"description", description}, {"aFull", a},  {"aHalf", false},   {"bFull", b},  {"bHalf", false},
                {"hFull", 1},                 {"hHalf", false}, {"createdBy", by}, {"updatedBy", by}, {"schemaVersion", 1}};
    }
    // Fills the firm with distinct templates as the founder. The ASSERT leaves only this function
    // when it fails, so a caller carries on with fewer templates, and the failure is already
    // recorded.
    void seed(int count)
    {
        identity->signIn(QStringLiteral("founder"));
        // The first number runs from 1 to 20 and the second rises after each full round: i = 0
        // gives (1, 1), 19 gives (20, 1), 20 gives (1, 2) and 48 gives (9, 3). The first number
        // stays within 20 because 21 is refused, and second numbers from 10 up remain free for the
        // tests.
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(createCode(templatePath(idOf(1 + i % 20, 1 + i / 20)), templateOf(1 + i % 20, 1 + i / 20, QStringLiteral("founder"))), QString());
    }

    std::shared_ptr<TestIdentity> managerIdentity;
    std::optional<DocumentStore> managerDb;
};

TEST_F(ConfiguratorTemplateRules, StaffReadsManagersCreateAndDelete)
{
    // One stored template at (1, 1) is enough: the clerk reads it and fails to delete it, and the
    // founder fails to change it and deletes it in the end.
    seed(1);
    identity->signIn(QStringLiteral("staff"));
    EXPECT_EQ(readCode(templatePath(idOf(1, 1))), QString());
    EXPECT_EQ(listCode(QStringLiteral("companies/%1/modular_tank/root/configurator_templates").arg(company)), QString());
    EXPECT_EQ(createCode(templatePath(idOf(2, 2)), templateOf(2, 2, QStringLiteral("staff"))), kDenied);
    EXPECT_EQ(codeOf([&] { return db->doc(templatePath(idOf(1, 1))).deleteDocument(); }), kDenied);

    identity->signIn(QStringLiteral("founder"));
    // Stored templates never change in place, and a document must be the geometry it names,
    // within the limits, written by its caller.
    EXPECT_EQ(writeCode(templatePath(idOf(1, 1)), {{"description", "Renamed"}}), kDenied);
    // The id says 3 and 3 but the data says 3 and 4. The following creations break one condition
    // each: a number over the limit, a foreign author and a description of 81 characters.
    EXPECT_EQ(createCode(templatePath(idOf(3, 3)), templateOf(3, 4, QStringLiteral("founder"))), kDenied);
    EXPECT_EQ(createCode(templatePath(QStringLiteral("a21_0_b1_0_h1_0")), templateOf(21, 1, QStringLiteral("founder"))), kDenied);
    EXPECT_EQ(createCode(templatePath(idOf(3, 3)), templateOf(3, 3, QStringLiteral("someone-else"))), kDenied);
    EXPECT_EQ(createCode(templatePath(idOf(3, 3)), templateOf(3, 3, QStringLiteral("founder"), QString(81, QLatin1Char('x')))), kDenied);
    // The description has 82 characters with its outer blanks and 80 without them. It is accepted,
    // so the limit applies to the trimmed text. This is also the document that the rival and the
    // manager use below.
    EXPECT_EQ(createCode(templatePath(idOf(3, 3)), templateOf(3, 3, QStringLiteral("founder"), QStringLiteral(" ") + QString(80, QLatin1Char('x')) + QStringLiteral(" "))), QString());
    EXPECT_EQ(codeOf([&] { return db->doc(templatePath(idOf(1, 1))).deleteDocument(); }), QString());

    // Founding leaves the rival signed in on the shared identity. It is root of its own firm, so
    // the refusals show that this role ends at the border of the firm.
    const QString rival = found(QStringLiteral("rival"));
    identity->signIn(QStringLiteral("rival"));
    EXPECT_EQ(readCode(templatePath(idOf(3, 3))), kDenied);
    EXPECT_EQ(createCode(QStringLiteral("companies/%1/modular_tank/root/configurator_templates/%2").arg(company, idOf(4, 4)),
                         templateOf(4, 4, QStringLiteral("rival"))),
              kDenied);
    EXPECT_EQ(codeOf([&] { return db->doc(templatePath(idOf(3, 3))).deleteDocument(); }), kDenied);
    (void)rival;

    // A manager who is not the root deletes as well.
    EXPECT_EQ(codeOf([&] { return managerDb->doc(templatePath(idOf(3, 3))).deleteDocument(); }), QString());
}

// One client's creation that waits, after its transaction's read, until the gate opens.
struct GatedCreate {
    // Initialized by position, so store, path, data and gate must stay first and in this order.
    // The code starts as "running" because an empty string already means success; an attempt that
    // never ended cannot be mistaken for one that did.
    DocumentStore store;
    QString path;
    MapValue data;
    QFuture<void> gate;
    bool waiting = false;
    bool done = false;
    QString code = QStringLiteral("running");
};

// The test owns each GatedCreate and outlives the coroutines, which take plain pointers: a
// shared_ptr handed to a coroutine by value here was released twice by this compiler.
QCoro::Task<void> stageGated(Transaction &transaction, GatedCreate *create)
{
    // The read must finish before `waiting` is set, since the test takes that flag as proof that
    // the transaction has seen the old state. The write is staged only after the gate, so both
    // clients decide on what they read before either of them commits.
    co_await transaction.get(create->store.doc(create->path));
    create->waiting = true;
    co_await create->gate;
    transaction.set(create->store.doc(create->path), create->data);
}

QCoro::Task<void> attemptGated(GatedCreate *create)
{
    // The lambda is no coroutine itself: it hands the pointer on as an argument, which stageGated
    // keeps in its own frame. Were the lambda the coroutine, its capture would live in the lambda
    // object and would have to outlast each suspension.
    co_await create->store.runTransaction<void>([create](Transaction &transaction) { return stageGated(transaction, create); });
}

QCoro::Task<void> runGated(GatedCreate *create)
{
    try {
        co_await attemptGated(create);
        // The code is stored before `done` is set, because the test reads the code as soon as it
        // sees the flag. An exception of another type would skip both and show up as a wait that
        // runs out.
        create->code = QString();
    } catch (const BackEndException &e) {
        create->code = e.code();
    }
    create->done = true;
}

TEST_F(ConfiguratorTemplateRules, AFirmHoldsFiftyEvenWhenTwoClientsCreateAtOnce)
{
    // One below the limit of fifty, so exactly one more template fits. The seeded pairs end at (9,
    // 3), which leaves (1, 10), (2, 10) and (3, 10) unused.
    seed(49);
    // Both clients read their document inside a transaction, then wait at the gate: each saw 49
    // templates and no document of its size. Only one commit may land.
    auto gate = std::make_shared<QPromise<void>>();
    // The promise has to be started before it can be finished. Both attempts hold a future of this
    // one gate, so a single finish() releases them together.
    gate->start();
    identity->signIn(QStringLiteral("founder"));
    auto first = std::make_shared<GatedCreate>(GatedCreate{*db, templatePath(idOf(1, 10)), templateOf(1, 10, QStringLiteral("founder")), gate->future()});
    auto second = std::make_shared<GatedCreate>(GatedCreate{*managerDb, templatePath(idOf(2, 10)), templateOf(2, 10, QStringLiteral("manager")), gate->future()});
    // The two tasks stay in scope until both have reported `done`. Each works through the store of
    // its own client, so the founder and the manager compete as separate callers.
    QCoro::Task<void> a = runGated(first.get());
    QCoro::Task<void> b = runGated(second.get());
    // Opening the gate earlier could let one client commit before the other has read. The second
    // would then simply find fifty templates, and the overlap would go untested.
    ASSERT_TRUE(testsupport::waitUntil([&] { return first->waiting && second->waiting; }));
    gate->finish();
    ASSERT_TRUE(testsupport::waitUntil([&] { return first->done && second->done; }));
    const QString founderCode = first->code;
    const QString managerCode = second->code;
    // Either client may win, so the test counts the codes and does not name a loser. One must be
    // "resource-exhausted" and the other empty, which rules out both failing as well as both
    // landing.
    EXPECT_EQ(QStringList({founderCode, managerCode}).filter(QStringLiteral("resource-exhausted")).size(), 1) << founderCode.toStdString() << " / " << managerCode.toStdString();
    EXPECT_EQ(QStringList({founderCode, managerCode}).count(QString()), 1);
    EXPECT_EQ(value(db->collection(QStringLiteral("companies/%1/modular_tank/root/configurator_templates").arg(company)).get()).size(), 50);

    // Deleting one makes room again, also within one batch that deletes and creates.
    WriteBatch batch = db->batch();
    // The firm is full at fifty, so the limit has to be judged on the outcome of the whole batch:
    // fifty less one plus one is fifty again. Judged by itself against the stored documents, the
    // creation would be the fifty-first.
    batch.deleteDocument(db->doc(templatePath(idOf(1, 1))));
    batch.set(db->doc(templatePath(idOf(3, 10))), templateOf(3, 10, QStringLiteral("founder")));
    succeed(batch.commit());
}

} // namespace
