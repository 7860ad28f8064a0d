/*
 * Tests account deletion from the policy that decides its scope, through the controller's sequence
 * of password, seat and back-end call, down to the documents and accounts that remain. The fixture
 * keeps two firms in one store, so each deletion can be measured by counting documents before and
 * after in both. Tests that go through the controller first call signInHoldingSeat, because the
 * hooks release and reclaim the seat of the fixture's device. The failure tests then check that
 * session, seat and data are still usable.
 */
#include "cloud/accounts/auth_store.h"
#include "cloud/documents/query_snapshot.h"
#include "core/firebase/firebase_service.h"
#include "features/auth/auth_errors.h"
#include "features/auth/backend/account_deletion_functions.h"
#include "features/auth/services/account_deletion_service.h"
#include "features/auth/utils/account_deletion_policy.h"
#include "tests/features/auth/session_fixture.h"

using namespace features;
using namespace features::auth;

namespace accounts {
namespace {

constexpr const char *kFounder = "founder@firm.test";

// Two firms on one back end with "deleteAccount" served: the signed-in firm of the session
// fixture (its founder's seat held by one device) and a second firm whose data must never be
// touched. The authentication controller's deletion runs against the device's seat.
class AccountDeletionTest : public SessionFixture {
protected:
    // The base set-up comes first because it provides the back end, the store and the first firm
    // used below. The function has to be registered on this back end before a test can call it by
    // name.
    void SetUp() override
    {
        SessionFixture::SetUp();
        AccountDeletionService::resetForTesting();
        AccountDeletionFunctions::registerIn(*core->functionRegistry());
        // Drops the sign-in left by the session fixture, so each test decides who is signed in and
        // whether a seat is held.
        QCoro::waitFor(auth()->signOut());
        const auto [other, otherFounder] = registerFirm(QStringLiteral("owner@other.test"));
        otherCompany = other;
        addStaff(otherCompany, QStringLiteral("clerk@other.test"));
        // Both firms get the same records under the same relative paths, so a deletion that
        // reached across firms would change the other firm's count.
        seed(otherCompany);
        seed(company);
        device = &makeDevice(QStringLiteral("Office PC"), std::nullopt);
        // Installed after the device exists, since the hooks go through the device pointer
        // whenever the controller calls them.
        controller().setHooks(deviceHooks());
    }

    void TearDown() override
    {
        // Undone before the base fixture is torn down, so the service is reset while the objects
        // of the fixture are still there.
        AccountDeletionService::resetForTesting();
        SessionFixture::TearDown();
    }

    // A few records of the firm's own, under the product root and beside it.
    void seed(const QString &firm)
    {
        succeed(store->doc(QStringLiteral("companies/%1/modular_tank/root/offers/o1").arg(firm)).set({{QStringLiteral("offerNumber"), 1}}));
        succeed(store->doc(QStringLiteral("companies/%1/modular_tank/root/offers/o2").arg(firm)).set({{QStringLiteral("offerNumber"), 2}}));
        succeed(store->doc(QStringLiteral("companies/%1/offer_company_profile/profile").arg(firm)).set({{QStringLiteral("name"), firm}}));
    }

    // Starts from the recording hooks and replaces the four that touch the seat with calls to the
    // device's real controller. The others keep recording, which lets a test see whether they ran.
    // The lambdas hold this, so they must not be called after the fixture is gone.
    AuthSessionHooks deviceHooks()
    {
        AuthSessionHooks hooks = recordingHooks();
        hooks.beginVoluntarySignOut = [this] { device->controller->beginVoluntarySignOut(); };
        hooks.endVoluntarySignOut = [this] { device->controller->endVoluntarySignOut(); };
        hooks.releaseSession = [this](bool logout) { return device->controller->release(logout); };
        hooks.claimSession = [this](QString user) { return device->controller->claimAndBind(std::move(user)); };
        return hooks;
    }

    // Signed in through the controller with the seat held by the device, as after the
    // post-sign-in work.
    QString signInHoldingSeat(const QString &email)
    {
        // A sign-in left from before is ended first, so the controller starts from the signed-out
        // state.
        if (auth()->currentUser())
            QCoro::waitFor(auth()->signOut());
        succeed(controller().signIn(email, QString::fromLatin1(kPassword)));
        const QString user = auth()->currentUser()->uid;
        // Claiming the seat is a separate step here: the sign-in above does not give the device
        // its seat, and a deletion without one would not exercise the release and the reclaim.
        succeed(device->controller->claimAndBind(user));
        return user;
    }

    // Counts what lies below the path and leaves out the document at the path itself, so callers
    // that want both add one.
    int documentsUnder(const QString &path)
    {
        return int(valueOf(store->descendantsOf(store->doc(path))).size());
    }
    bool exists(const QString &path) { return valueOf(store->doc(path).get()).exists(); }
    // Looks the account up in the accounts database by its path and not through the signed-in
    // session, so the answer does not depend on who is signed in.
    bool hasAccount(const QString &user) { return cloud::AuthStore::open(settings.databasePath)->accountByUid(user).has_value(); }
    QString userPath(const QString &firm, const QString &user) const { return QStringLiteral("companies/%1/users/%2").arg(firm, user); }

    cloud::MapValue callDelete() { return valueOf(FirebaseService::instance().functions().callable(QStringLiteral("deleteAccount")).call()); }

    QString otherCompany;
    Device *device = nullptr;
};

// Runs the policy alone, with no sign-in and no back-end call. The scope follows from the root
// flag of the user who asks, and the count tells a root how many others would go too.
TEST_F(AccountDeletionTest, ThePolicyGivesTheRootTheTenantAndEveryoneElseTheirOwnAccount)
{
    const AppUser root = AppUser(QStringLiteral("r"), QStringLiteral("Root"), QStringLiteral("root@firm.test")).withIsRoot(true);
    const AppUser manager = AppUser(QStringLiteral("m"), QStringLiteral("Manager"), QStringLiteral("m@firm.test")).withIsManager(true).withAllPermissions();
    const AppUser staff(QStringLiteral("s"), QStringLiteral("Staff"), QStringLiteral("s@firm.test"));
    const AppUser other(QStringLiteral("o"), QStringLiteral("Other"), QStringLiteral("o@firm.test"));
    // The root address setting makes nobody the root here: only the record's own flag does.
    UserEditPolicy::setRootAdministratorEmailForTesting(QStringLiteral("m@firm.test"));
    const struct {
        const char *name;
        QList<AppUser> users;
        AppUser user;
        AccountDeletionEligibility expected;
    } rows[] = {
        {"root alone", {root}, root, {AccountDeletionScope::tenant, 0}},
        {"root not yet listed", {}, root, {AccountDeletionScope::tenant, 0}},
        {"root with three others", {root, manager, staff, other}, root, {AccountDeletionScope::tenant, 3}},
        {"manager on the root address", {root, manager, staff}, manager, {AccountDeletionScope::personal, 0}},
        {"staff", {root, manager, staff}, staff, {AccountDeletionScope::personal, 0}},
    };
    // The count leaves out the root: four listed users with the root among them give 3, the root
    // alone gives 0, and so does an empty list. The personal rows expect 0 although others are
    // listed, because those others are not affected.
    for (const auto &row : rows)
        EXPECT_EQ(AccountDeletionPolicy::evaluate(row.users, row.user), row.expected) << row.name;
}

// The comparison is case-sensitive and typed. A different spelling, a number or a missing scope
// falls back to personal, the narrower reading, so an unclear answer is not taken to mean that the
// whole firm is gone.
TEST_F(AccountDeletionTest, OnlyTheExactTenantAnswerMeansTheTenant)
{
    const struct {
        cloud::MapValue result;
        AccountDeletionScope expected;
    } rows[] = {
        {{{QStringLiteral("scope"), QStringLiteral("tenant")}}, AccountDeletionScope::tenant},
        {{{QStringLiteral("scope"), QStringLiteral("Tenant")}}, AccountDeletionScope::personal},
        {{{QStringLiteral("scope"), QStringLiteral("TENANT")}}, AccountDeletionScope::personal},
        {{{QStringLiteral("scope"), QStringLiteral("personal")}}, AccountDeletionScope::personal},
        {{{QStringLiteral("scope"), qint64(1)}}, AccountDeletionScope::personal},
        {{}, AccountDeletionScope::personal},
    };
    for (const auto &row : rows)
        EXPECT_EQ(AccountDeletionService::scopeOf(row.result), row.expected);
}

TEST_F(AccountDeletionTest, AManagersDeletionRemovesOnlyTheirOwnRecordsAccountAndSignIns)
{
    const QString manager = addStaff(company, QStringLiteral("manager@firm.test"),
                                     {{QStringLiteral("isManager"), true}, {QStringLiteral("viewAllRecords"), true}});
    const QString clerk = addStaff(company, QStringLiteral("clerk@firm.test"));
    const QString seat = signInHoldingSeat(QStringLiteral("manager@firm.test"));
    // Ties the signed-in user to the staff record created above; if they differed, the paths
    // checked below would belong to someone else.
    ASSERT_EQ(seat, manager);
    ASSERT_TRUE(exists(seatPath(manager)));
    const int firmBefore = documentsUnder(QStringLiteral("companies/") + company);
    // The added one is the user record itself, which documentsUnder leaves out. With 3 documents
    // below the record ownBefore is 4, and a firm that had 20 documents must end with 16. The
    // global record lies outside the firm's path and is not part of this sum.
    const int ownBefore = documentsUnder(userPath(company, manager)) + 1;

    EXPECT_EQ(valueOf(controller().deleteAccount(QStringLiteral("manager@firm.test"), QString::fromLatin1(kPassword))),
              AccountDeletionScope::personal);

    // The user record with its seat and session history, the global record and the account.
    EXPECT_FALSE(exists(userPath(company, manager)));
    // Checked apart from the record because documents below a deleted document can outlive it in a
    // Firestore-style store; a seat or history entry left behind would show up here.
    EXPECT_EQ(documentsUnder(userPath(company, manager)), 0);
    EXPECT_FALSE(exists(QStringLiteral("global_users/") + manager));
    EXPECT_FALSE(hasAccount(manager));
    // Signed out here, with nothing of the account kept, and nowhere else signed in either.
    EXPECT_FALSE(auth()->currentUser().has_value());
    EXPECT_FALSE(controller().currentUser().has_value());
    EXPECT_FALSE(CompanyContext::instance().isResolved());
    EXPECT_FALSE(controller().isLoading());
    // The sign-out mark set for the deletion has to be lifted again once it ends, or the device
    // would go on treating the loss of its seat as the user's own doing.
    EXPECT_FALSE(device->controller->isVoluntarySignOutInProgress());
    // A removed account gives the same code as a wrong password, so this result alone would not
    // prove the removal; the account lookup above does.
    EXPECT_EQ(failureText(auth()->signInWithEmailAndPassword(QStringLiteral("manager@firm.test"), QString::fromLatin1(kPassword))),
              QStringLiteral("invalid-credential"));
    // Everyone and everything else of the firm stays.
    EXPECT_EQ(documentsUnder(QStringLiteral("companies/") + company), firmBefore - ownBefore);
    EXPECT_TRUE(exists(QStringLiteral("companies/") + company));
    EXPECT_TRUE(exists(userPath(company, clerk)));
    EXPECT_TRUE(exists(userPath(company, uid)));
    EXPECT_TRUE(hasAccount(clerk));
    EXPECT_TRUE(hasAccount(uid));
}

TEST_F(AccountDeletionTest, TheFoundersDeletionRemovesTheWholeFirmAndEveryMemberButNoOtherFirm)
{
    const QString manager = addStaff(company, QStringLiteral("manager@firm.test"), {{QStringLiteral("isManager"), true}});
    const QString clerk = addStaff(company, QStringLiteral("clerk@firm.test"));
    // A member signed in on another device loses that sign-in with the firm.
    const std::shared_ptr<cloud::BackEndSession> elsewhere = valueOf(core->initializeApp(cloud::FirebaseOptions{}, QStringLiteral("clerk-device")));
    valueOf(elsewhere->auth()->signInWithEmailAndPassword(QStringLiteral("clerk@firm.test"), QString::fromLatin1(kPassword)));
    const QString founder = signInHoldingSeat(QString::fromLatin1(kFounder));
    ASSERT_EQ(founder, uid);
    const int otherBefore = documentsUnder(QStringLiteral("companies/") + otherCompany);
    const int otherGlobalBefore =
        valueOf(store->collection(QStringLiteral("global_users")).whereEqualTo(QStringLiteral("companyId"), otherCompany).get()).size();
    // Guards the comparison further down: the three seeded records and the user records must be
    // there, or an unchanged count would prove little. The two global records belong to the other
    // firm's founder and its clerk.
    ASSERT_GT(otherBefore, 3);
    ASSERT_EQ(otherGlobalBefore, 2);

    EXPECT_EQ(valueOf(controller().deleteAccount(QString::fromLatin1(kFounder), QString::fromLatin1(kPassword))), AccountDeletionScope::tenant);

    EXPECT_FALSE(exists(QStringLiteral("companies/") + company));
    EXPECT_EQ(documentsUnder(QStringLiteral("companies/") + company), 0);
    // The global records are not below the firm's path, so the empty count above does not cover
    // them and they are looked up by their company id.
    EXPECT_EQ(valueOf(store->collection(QStringLiteral("global_users")).whereEqualTo(QStringLiteral("companyId"), company).get()).size(), 0);
    for (const QString &member : {uid, manager, clerk})
        EXPECT_FALSE(hasAccount(member)) << member.toStdString();
    EXPECT_FALSE(auth()->currentUser().has_value());
    // The other device learns of the deletion when it asks the back end. The reload fails because
    // the account no longer exists, and that failure also clears the local user, which the next
    // check relies on.
    EXPECT_EQ(failureText(elsewhere->auth()->reload()), QStringLiteral("user-not-found"));
    EXPECT_FALSE(elsewhere->auth()->currentUser().has_value());
    core->deleteApp(QStringLiteral("clerk-device"));
    // The other firm, counted before and after.
    EXPECT_EQ(documentsUnder(QStringLiteral("companies/") + otherCompany), otherBefore);
    EXPECT_TRUE(exists(QStringLiteral("companies/") + otherCompany));
    EXPECT_EQ(valueOf(store->collection(QStringLiteral("global_users")).whereEqualTo(QStringLiteral("companyId"), otherCompany).get()).size(),
              otherGlobalBefore);
    // Matching counts do not show that the accounts still work, so a member of the other firm
    // signs in with the usual password.
    valueOf(auth()->signInWithEmailAndPassword(QStringLiteral("clerk@other.test"), QString::fromLatin1(kPassword)));
}

TEST_F(AccountDeletionTest, TheFunctionAnswersTheScopeWithItsCountsAndTakesNoTargetFromTheCaller)
{
    const QString clerk = addStaff(company, QStringLiteral("clerk@firm.test"));
    // Signs in at the authentication service and not through the controller, so no device claims a
    // seat and no seat or history document is added below the clerk's record. That keeps the
    // expected number of deleted documents at two.
    valueOf(auth()->signInWithEmailAndPassword(QStringLiteral("clerk@firm.test"), QString::fromLatin1(kPassword)));
    const int otherBefore = documentsUnder(QStringLiteral("companies/") + otherCompany);
    // A crafted call naming another firm and its founder still deletes only the caller.
    const cloud::MapValue answer = valueOf(FirebaseService::instance()
                                               .functions()
                                               .callable(QStringLiteral("deleteAccount"))
                                               .call({{QStringLiteral("companyId"), otherCompany}, {QStringLiteral("uid"), uid}}));
    EXPECT_EQ(answer.at(QStringLiteral("scope")).toString(), QStringLiteral("personal"));
    EXPECT_EQ(answer.at(QStringLiteral("deletedDocuments")).toInteger(), 2); // the user record and the global record
    EXPECT_EQ(answer.at(QStringLiteral("deletedAccounts")).toInteger(), 1);
    EXPECT_FALSE(hasAccount(clerk));
    // The uid sent in the call was the founder's, so this account and its user record show that
    // the argument chose nobody.
    EXPECT_TRUE(hasAccount(uid));
    EXPECT_TRUE(exists(userPath(company, uid)));
    EXPECT_EQ(documentsUnder(QStringLiteral("companies/") + otherCompany), otherBefore);
    // The deleted account's own sign-in is over: the next call is refused as nobody's.
    EXPECT_EQ(failureText(FirebaseService::instance().functions().callable(QStringLiteral("deleteAccount")).call()),
              QStringLiteral("unauthenticated"));
}

TEST_F(AccountDeletionTest, AWrongPasswordLeavesTheSessionTheSeatAndTheDataAsTheyWere)
{
    signInHoldingSeat(QString::fromLatin1(kFounder));
    const std::optional<ActiveSession> seatBefore = seat();
    // The seat must be really held before the attempt; comparing two empty or released seats would
    // pass without showing anything.
    ASSERT_TRUE(seatBefore && !isReleasedSession(*seatBefore));
    const QStringList historyBefore = SessionFixture::events();
    const int firmBefore = documentsUnder(QStringLiteral("companies/") + company);
    // Cleared after the sign-in, whose hooks may have recorded entries, so whatever is in the list
    // afterwards comes from the failed deletion. This list holds the hook calls, while
    // SessionFixture::events() reads the seat's history.
    AccountsFixture::events.clear();

    const QString failure = failureText(controller().deleteAccount(QString::fromLatin1(kFounder), QStringLiteral("wrong-pass")));

    EXPECT_EQ(failure, QStringLiteral("invalid-credential"));
    // The whole seat is compared and the history too, so even a release followed by a new claim
    // would be noticed: the password has to be refused before the seat is touched.
    EXPECT_EQ(seat(), seatBefore);
    EXPECT_EQ(SessionFixture::events(), historyBefore);
    EXPECT_TRUE(AccountsFixture::events.isEmpty()) << AccountsFixture::events.join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(documentsUnder(QStringLiteral("companies/") + company), firmBefore);
    EXPECT_TRUE(controller().currentUser().has_value());
    EXPECT_TRUE(auth()->currentUser().has_value());
    EXPECT_TRUE(CompanyContext::instance().isResolved());
    EXPECT_TRUE(hasAccount(uid));
    EXPECT_FALSE(controller().isLoading());
    EXPECT_FALSE(device->controller->isVoluntarySignOutInProgress());
}

// Here the password is right, so the controller gets as far as the back-end call, and the work
// already done on the seat has to be reversed when that call fails.
TEST_F(AccountDeletionTest, AFunctionFailureAfterThePasswordTakesTheSeatBackAndSaysWhichKind)
{
    signInHoldingSeat(QString::fromLatin1(kFounder));
    const struct {
        const char *code;
        const char *expected;
    } rows[] = {
        {"internal", "AccountDeletionFailedException"},
        {"unavailable", "AccountDeletionFailedException"},
        {"unauthenticated", "AccountDeletionAuthException"},
    };
    // The rounds share one sign-in, so each depends on the one before having left the user signed
    // in and the seat held. Registering under the same name puts the failing function in place of
    // the real one.
    for (const auto &row : rows) {
        core->functionRegistry()->registerCallable(QStringLiteral("deleteAccount"), [code = row.code](cloud::CallableRequest) -> QCoro::Task<cloud::MapValue> {
            // The co_return after the throw is not reached, but it makes the lambda a coroutine.
            // The exception therefore travels through the returned task, as a real function's
            // failure would, and not straight out of the call.
            throw cloud::BackEndException(QStringLiteral("functions"), QString::fromLatin1(code), QStringLiteral("refused"));
            co_return cloud::MapValue{};
        });

        // Only the unauthenticated code has an exception of its own in this table; internal and
        // unavailable end in the general one, so the user can be told whether signing in again is
        // what is needed.
        EXPECT_EQ(failureText(controller().deleteAccount(QString::fromLatin1(kFounder), QString::fromLatin1(kPassword))),
                  QString::fromLatin1(row.expected))
            << row.code;

        // Checks who holds the seat and that it is not released, and not equality with the earlier
        // seat, because a seat taken back by a new claim need not match the old one in each field.
        const std::optional<ActiveSession> held = seat();
        ASSERT_TRUE(held.has_value()) << row.code;
        EXPECT_FALSE(isReleasedSession(*held)) << row.code;
        EXPECT_EQ(held->deviceId, device->id()) << row.code;
        EXPECT_TRUE(controller().currentUser().has_value()) << row.code;
        EXPECT_TRUE(auth()->currentUser().has_value()) << row.code;
        EXPECT_TRUE(exists(QStringLiteral("companies/") + company)) << row.code;
        EXPECT_FALSE(controller().isLoading()) << row.code;
        EXPECT_FALSE(device->controller->isVoluntarySignOutInProgress()) << row.code;
    }
}

} // namespace
} // namespace accounts
