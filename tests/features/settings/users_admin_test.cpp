/*
 * Tests creating, editing and listing users below the page level, through the form controller, its
 * save handler and the list controller. The shared `store` prepares and inspects records with the
 * operator's rights, while the controllers act with the rights of whoever is signed in, so
 * refusals can be told from missing data. Creating a user involves a sign-in account, a user
 * record in the firm and a global record; several tests break one step and check that the earlier
 * ones are taken back. The last test runs without Firebase, on local storage alone.
 */
#include "core/firebase/firebase_service.h"
#include "features/auth/repositories/firestore_global_user_repository.h"
#include "features/auth/repositories/local_user_repository.h"
#include "features/auth/repositories/user_repository.h"
#include "features/auth/services/user_provisioning_service.h"
#include "features/auth/utils/user_edit_policy_exception.h"
#include "features/settings/controllers/user_form_controller.h"
#include "features/settings/controllers/user_form_save_handler.h"
#include "features/settings/controllers/users_controller.h"
#include "tests/features/auth/accounts_fixture.h"

#include <QSignalSpy>
#include <QTest>

using namespace features::settings;

namespace accounts {
namespace {

// Longer than the minimum of six characters, so it passes both the form's check and the account
// creation.
const QString kTemp = QStringLiteral("temp-123");

// The back end's global records, except that every save fails.
class FailingGlobalUsers : public FirestoreGlobalUserRepository {
public:
    QCoro::Task<void> save(GlobalUser) override
    {
        throw std::runtime_error("global record write failed");
        // Not reached, but it makes the body a coroutine. The exception is then kept in the task
        // and thrown where the task is awaited, as with a real failed write, instead of leaving
        // the call itself.
        co_return;
    }
};

// A firm with its founder (root), a manager and a staff member; each test signs in as one of
// them through the authentication controller.
class UserAdministrationTest : public AccountsFixture {
protected:
    void SetUp() override
    {
        AccountsFixture::SetUp();
        // The firm id has to exist before the staff can be added to it. The staff's names are
        // given with their flags because the list test sorts by name.
        std::tie(firm, founder) = registerFirm(QStringLiteral("founder@firm.test"));
        boss = addStaff(firm, QStringLiteral("boss@firm.test"), {{"isManager", true}, {"name", "Boss"}});
        clerk = addStaff(firm, QStringLiteral("clerk@firm.test"), {{"createQuotes", true}, {"name", "clerk"}});
    }

    void TearDown() override
    {
        // The list controller is a singleton that outlives the test. Its watch is stopped before
        // the base class takes down the back end it listens to.
        QCoro::waitFor(UsersController::instance().reset());
        AccountsFixture::TearDown();
    }

    void signInAs(const QString &email)
    {
        succeed(controller().signIn(email, QString::fromLatin1(kPassword)));
        // ASSERT returns from this helper alone, not from the calling test; the test goes on and
        // its later checks fail as well.
        ASSERT_TRUE(controller().currentUser().has_value());
    }

    // Reads with the operator's rights, whoever is signed in. A missing record gives an empty
    // optional, so a caller that uses the result directly relies on the record being there.
    std::optional<cloud::DocumentSnapshot> userDoc(const QString &uid)
    {
        const cloud::DocumentSnapshot doc = valueOf(store->doc(QStringLiteral("companies/%1/users/%2").arg(firm, uid)).get());
        return doc.exists() ? std::optional(doc) : std::nullopt;
    }

    // Input that satisfies the form's text checks: the confirmation repeats the temporary
    // password. The permissions are not part of the input; a test sets them on the controller.
    static UserFormInput newStaff(const QString &email, const QString &name)
    {
        UserFormInput input;
        input.email = email;
        input.name = name;
        input.temporaryPassword = kTemp;
        input.confirmation = kTemp;
        return input;
    }

    // Looks straight into the account database, so a test can tell whether an account exists
    // without signing in as it.
    std::optional<cloud::AuthStore::Account> account(const QString &email)
    {
        return cloud::AuthStore::open(settings.databasePath)->accountByEmail(email);
    }

    // A user record without a sign-in account, written by the operator.
    QString addStaffRecordOnly(const QString &uid)
    {
        succeed(store->doc(QStringLiteral("companies/%1/users/%2").arg(firm, uid))
                    .set(AppUser(uid, uid, uid + QStringLiteral("@firm.test")).withCreateQuotes(true).toFirestore()));
        return uid;
    }

    QString firm, founder, boss, clerk;
};

TEST_F(UserAdministrationTest, AManagerCreatesAStaffMemberWhoSignsInWithTheTemporaryPassword)
{
    signInAs(QStringLiteral("boss@firm.test"));
    // An empty record puts the form in create mode; the second argument is the person acting,
    // whose rights decide what is allowed.
    UserFormController form(std::nullopt, controller().currentUser());
    // Switching orders on also brings quotes, which is why createQuotes is found in the stored
    // record below although it is not set here.
    form.permissions = form.permissions.withCreateOrders(true);
    const UserFormInput input = newStaff(QStringLiteral("new@firm.test"), QStringLiteral("New Staff"));
    ASSERT_TRUE(form.canSave(input));

    const UserFormSaveOutcome outcome = valueOf(UserFormSaveHandler::save(form, input, std::nullopt));
    EXPECT_TRUE(outcome.saved);
    EXPECT_EQ(outcome.messageKey, QStringLiteral("user_saved"));

    const auto made = account(QStringLiteral("new@firm.test"));
    ASSERT_TRUE(made.has_value());
    // The account's id is also the key of the user record and of the global record, and that ties
    // the three together.
    const auto record = userDoc(made->uid);
    ASSERT_TRUE(record.has_value());
    EXPECT_TRUE(record->get(QStringLiteral("mustChangePassword")).toBool());
    EXPECT_TRUE(record->get(QStringLiteral("createQuotes")).toBool());
    EXPECT_FALSE(record->get(QStringLiteral("isManager")).toBool());
    const cloud::DocumentSnapshot global = valueOf(store->doc(QStringLiteral("global_users/") + made->uid).get());
    EXPECT_EQ(global.get(QStringLiteral("companyId")).toString(), firm);
    EXPECT_TRUE(global.get(QStringLiteral("isActive")).toBool());
    // The manager is still the one signed in.
    EXPECT_EQ(controller().currentUser()->id(), boss);

    // The new member's own sign-in works with the temporary password and lands in the firm.
    succeed(controller().signOut());
    succeed(controller().signIn(QStringLiteral("new@firm.test"), kTemp));
    ASSERT_TRUE(controller().currentUser().has_value());
    EXPECT_TRUE(controller().currentUser()->mustChangePassword());
}

TEST_F(UserAdministrationTest, ACreationThatFailsAfterTheAccountRemovesItSoARetrySucceeds)
{
    signInAs(QStringLiteral("boss@firm.test"));
    UserFormController form(std::nullopt, controller().currentUser());
    // One permission is set, so the blank name is the sole fault in the first attempt.
    form.permissions = form.permissions.withViewAllRecords(true);
    // A blank name passes no form, but the back end is what refuses it here: the user record
    // write fails after the account was made.
    const UserFormInput broken = newStaff(QStringLiteral("retry@firm.test"), QStringLiteral("   "));
    // save is called without asking canSave first, which would have refused the blank name. That
    // is how the bad name gets as far as the record write.
    EXPECT_EQ(failureText(UserFormSaveHandler::save(form, broken, std::nullopt)), QStringLiteral("permission-denied"));
    EXPECT_FALSE(account(QStringLiteral("retry@firm.test")).has_value()) << "no orphan account";
    EXPECT_EQ(controller().currentUser()->id(), boss);

    // The same address is used on purpose: had the first account been left behind, this attempt
    // would end with the address already in use.
    const UserFormSaveOutcome retry =
        valueOf(UserFormSaveHandler::save(form, newStaff(QStringLiteral("retry@firm.test"), QStringLiteral("Retry")), std::nullopt));
    EXPECT_TRUE(retry.saved);
    EXPECT_TRUE(account(QStringLiteral("retry@firm.test")).has_value());

    // An address already in use is explained, and writes nothing.
    const UserFormSaveOutcome again =
        valueOf(UserFormSaveHandler::save(form, newStaff(QStringLiteral("clerk@firm.test"), QStringLiteral("Again")), std::nullopt));
    EXPECT_FALSE(again.saved);
    EXPECT_EQ(again.messageKey, QStringLiteral("user_create_auth_email_in_use"));
    // The clerk's record still has its own name and not "Again", so the refused creation did not
    // overwrite the owner of the address.
    EXPECT_EQ(userDoc(clerk)->get(QStringLiteral("name")).toString(), QStringLiteral("clerk"));
}

TEST_F(UserAdministrationTest, AFailedGlobalRecordRemovesTheUserRecordAndTheAccount)
{
    // Starts from the current builders and replaces one, so the other repositories stay as they
    // are. The reset makes the registry build its repositories again with the failing one, and it
    // is done before the sign-in so that nothing holds on to the old one.
    AppRepositoryRegistry::FeatureBuilders builders = AppRepositoryRegistry::featureBuilders();
    builders.globalUserRepository = [] { return std::make_shared<FailingGlobalUsers>(); };
    AppRepositoryRegistry::setFeatureBuilders(builders);
    AppRepositoryRegistry::resetForTesting();
    signInAs(QStringLiteral("boss@firm.test"));
    UserFormController form(std::nullopt, controller().currentUser());
    form.permissions = form.permissions.withViewAllRecords(true);

    // The wording of the failure does not matter here, just that the caller learns of it.
    EXPECT_FALSE(failureText(UserFormSaveHandler::save(form, newStaff(QStringLiteral("ghost@firm.test"), QStringLiteral("Ghost")),
                                                       std::nullopt))
                     .isEmpty());
    EXPECT_FALSE(account(QStringLiteral("ghost@firm.test")).has_value());
    const std::vector<cloud::DocumentSnapshot> records =
        valueOf(store->collection(QStringLiteral("companies/%1/users").arg(firm)).get()).docs();
    // The id of the removed user is unknown, so the whole collection is searched for the address.
    for (const cloud::DocumentSnapshot &record : records)
        EXPECT_NE(record.get(QStringLiteral("email")).toString(), QStringLiteral("ghost@firm.test"));
}

TEST_F(UserAdministrationTest, StaffCannotCreateUsersOrChangeAnyoneElse)
{
    signInAs(QStringLiteral("clerk@firm.test"));
    UserFormController form(std::nullopt, controller().currentUser());
    // Gives the new user full rights, to show that the refusal depends on who is acting and not on
    // which permissions are asked for.
    form.permissions = form.permissions.withManager(true);
    const UserFormSaveOutcome refused =
        valueOf(UserFormSaveHandler::save(form, newStaff(QStringLiteral("mine@firm.test"), QStringLiteral("Mine")), std::nullopt));
    // A refusal arrives as an ordinary outcome with a message key, not as an exception.
    EXPECT_FALSE(refused.saved);
    EXPECT_EQ(refused.messageKey, QStringLiteral("user_create_blocked"));
    EXPECT_FALSE(account(QStringLiteral("mine@firm.test")).has_value()) << "refused before any account is made";

    // The controller keeps the boss's record as stored; the back end would refuse it anyway.
    const AppUser bossRecord = AppUser::fromFirestore(userDoc(boss)->data());
    UserFormController edit(bossRecord, controller().currentUser());
    EXPECT_FALSE(edit.canEditName());
    EXPECT_FALSE(edit.canEditPermissions());
    // saveUser is called directly with a changed name and role. It does not fail: it keeps the
    // fields the clerk may not edit and hands back the record unchanged.
    const AppUser stored = valueOf(edit.saveUser(bossRecord.withName(QStringLiteral("Hijacked")).withIsManager(false)));
    EXPECT_EQ(stored, bossRecord);
    EXPECT_EQ(userDoc(boss)->get(QStringLiteral("name")).toString(), QStringLiteral("Boss"));

    // A crafted client that skips the controller is refused by the back end.
    cloud::DocumentStore client = FirebaseService::instance().firestore();
    const QString other = addStaffRecordOnly(QStringLiteral("other"));
    const auto path = [&](const QString &uid) { return QStringLiteral("companies/%1/users/%2").arg(firm, uid); };
    // A merge sends the named field alone, so the rules judge exactly the change in question: a
    // right, then a name, on a colleague's record.
    EXPECT_EQ(failureText(client.doc(path(other)).set({{"createOrders", true}}, cloud::SetOptions::merge())),
              QStringLiteral("permission-denied"));
    EXPECT_EQ(failureText(client.doc(path(other)).set({{"name", "Renamed"}}, cloud::SetOptions::merge())),
              QStringLiteral("permission-denied"));
    // One's own record is writable for some fields, as the self edit test shows, but not to make
    // oneself a manager.
    EXPECT_EQ(failureText(client.doc(path(clerk)).set({{"isManager", true}}, cloud::SetOptions::merge())),
              QStringLiteral("permission-denied"));
    // Without merge, and under an id that does not exist yet: the creation of a member by hand is
    // refused too.
    EXPECT_EQ(failureText(client.doc(path(QStringLiteral("made"))).set(
                  AppUser(QStringLiteral("made"), QStringLiteral("Made"), QStringLiteral("made@firm.test")).toFirestore())),
              QStringLiteral("permission-denied"));
}

// The form writes only what it changed, over the record it showed: a right another manager
// granted meanwhile stays, and a rename clashing with theirs is refused without writing.
TEST_F(UserAdministrationTest, AnEditKeepsAnotherManagersChangeAndRefusesAClash)
{
    signInAs(QStringLiteral("boss@firm.test"));
    // The record as the form would have loaded it, taken before the other manager's change. It
    // still has createOrders off.
    const AppUser shown = AppUser::fromFirestore(userDoc(clerk)->data());
    // Plays the other manager: writes a single field past the form, so the form's copy of the
    // record goes stale.
    const auto elsewhere = [&](const char *field, const cloud::Value &value) {
        cloud::MapValue fields;
        fields[QString::fromLatin1(field)] = value;
        succeed(store->doc(QStringLiteral("companies/%1/users/%2").arg(firm, clerk)).update(fields));
    };
    elsewhere("createOrders", cloud::Value(true));

    // Built from the stale copy on purpose. Writing that copy back whole would switch createOrders
    // off again.
    UserFormController edit(shown, controller().currentUser());
    UserFormInput input;
    input.email = shown.email();
    input.name = QStringLiteral("Clerk Kent");
    EXPECT_TRUE(valueOf(UserFormSaveHandler::save(edit, input, std::nullopt)).saved);
    EXPECT_EQ(userDoc(clerk)->get(QStringLiteral("name")).toString(), QStringLiteral("Clerk Kent"));
    EXPECT_TRUE(userDoc(clerk)->get(QStringLiteral("createOrders")).toBool()) << "the other manager's grant was undone";

    // The stored name is now neither the one the form opened with nor the one it saved, so a
    // further rename would overwrite somebody else's change.
    elsewhere("name", cloud::Value(QStringLiteral("Lois")));
    input.name = QStringLiteral("Superman");
    const UserFormSaveOutcome clash = valueOf(UserFormSaveHandler::save(edit, input, std::nullopt));
    EXPECT_FALSE(clash.saved);
    EXPECT_EQ(clash.messageKey, QStringLiteral("user_changed_elsewhere"));
    // The first writer's name stays; "Superman" must not have been written before the clash was
    // noticed.
    EXPECT_EQ(userDoc(clerk)->get(QStringLiteral("name")).toString(), QStringLiteral("Lois"));
}

TEST_F(UserAdministrationTest, AManagerRenamesStaffAndASelfEditKeepsOnlyNameAndPhoto)
{
    signInAs(QStringLiteral("boss@firm.test"));
    const AppUser clerkRecord = AppUser::fromFirestore(userDoc(clerk)->data());
    UserFormController edit(clerkRecord, controller().currentUser());
    UserFormInput input;
    input.email = clerkRecord.email();
    // The same name and address as stored, so the first canSave below has no difference to find.
    input.name = clerkRecord.name();
    EXPECT_FALSE(edit.canSave(input)) << "nothing changed";
    input.name = QStringLiteral("Clerk Kent");
    EXPECT_TRUE(edit.canSave(input));
    EXPECT_TRUE(valueOf(UserFormSaveHandler::save(edit, input, std::nullopt)).saved);
    EXPECT_EQ(userDoc(clerk)->get(QStringLiteral("name")).toString(), QStringLiteral("Clerk Kent"));

    // A copy, so the refresh of the signed-in user after the save does not change the record this
    // form was built from.
    const AppUser me = *controller().currentUser();
    // The person acting and the record edited are the same, which makes this a self edit.
    UserFormController self(me, me);
    EXPECT_FALSE(self.canEditPermissions());
    // Tries to give up the manager role and, with the input below, to change the address. The save
    // goes through all the same, with both left as stored.
    self.permissions = self.permissions.withManager(false);
    UserFormInput mine;
    mine.email = QStringLiteral("other@firm.test");
    mine.name = QStringLiteral("  Big Boss ");
    EXPECT_TRUE(valueOf(UserFormSaveHandler::save(self, mine, std::nullopt)).saved);
    // The blanks around the name are trimmed before it is stored.
    EXPECT_EQ(userDoc(boss)->get(QStringLiteral("name")).toString(), QStringLiteral("Big Boss"));
    EXPECT_EQ(userDoc(boss)->get(QStringLiteral("email")).toString(), QStringLiteral("boss@firm.test"));
    EXPECT_TRUE(userDoc(boss)->get(QStringLiteral("isManager")).toBool());
    // The signed-in user's data refreshed at once.
    EXPECT_EQ(controller().currentUser()->name(), QStringLiteral("Big Boss"));
}

TEST(UserFormControllerTest, ValidatorsAndTheSaveButton)
{
    EXPECT_EQ(UserFormController::validateName(QStringLiteral("  ")), QStringLiteral("required_field"));
    // 25 characters is the longest name accepted. The next case has 26 letters plus a blank on
    // each side, so it is too long even after trimming.
    EXPECT_EQ(UserFormController::validateName(QString(25, QLatin1Char('a'))), std::nullopt);
    EXPECT_EQ(UserFormController::validateName(QStringLiteral(" %1 ").arg(QString(26, QLatin1Char('a')))),
              QStringLiteral("user_name_max_length"));
    EXPECT_EQ(UserFormController::validateTemporaryPassword(QString()), QStringLiteral("required_field"));
    EXPECT_EQ(UserFormController::validateTemporaryPassword(QStringLiteral("12345")), QStringLiteral("password_min_length"));
    EXPECT_EQ(UserFormController::validateTemporaryPassword(QStringLiteral("123456")), std::nullopt);
    EXPECT_EQ(UserFormController::validatePasswordConfirmation(QStringLiteral("123456"), QString()), QStringLiteral("required_field"));
    // The trailing blank counts: passwords are compared as typed, without trimming.
    EXPECT_EQ(UserFormController::validatePasswordConfirmation(QStringLiteral("123456"), QStringLiteral("123456 ")),
              QStringLiteral("password_mismatch"));

    EXPECT_EQ(UserFormProvisioningErrorMapper::map(QStringLiteral("email-already-in-use")), QStringLiteral("user_create_auth_email_in_use"));
    EXPECT_EQ(UserFormProvisioningErrorMapper::map(QStringLiteral("weak-password")), QStringLiteral("password_min_length"));
    EXPECT_EQ(UserFormProvisioningErrorMapper::map(QStringLiteral("invalid-email")), QStringLiteral("invalid_email"));
    // This code gets the general message, while the three above have a message of their own that
    // tells the user what to correct.
    EXPECT_EQ(UserFormProvisioningErrorMapper::map(QStringLiteral("unavailable")), QStringLiteral("user_create_auth_error"));

    // Local-only create mode: no temporary password, but at least one permission.
    UserFormController form(std::nullopt, std::nullopt);
    UserFormInput input;
    input.email = QStringLiteral("a@b.co");
    input.name = QStringLiteral("A");
    EXPECT_FALSE(form.canSave(input)) << "every permission off";
    form.permissions = form.permissions.withViewAllRecords(true);
    EXPECT_TRUE(form.canSave(input));
    // The permission set above stays on, so the malformed address is the reason for this refusal.
    input.email = QStringLiteral("not an address");
    EXPECT_FALSE(form.canSave(input));

    // A manager's record is always built complete by the create guard; the id is the time.
    const AppUser built = form.buildUser(QStringLiteral("a@b.co"), QStringLiteral("A"), std::nullopt);
    // toLongLong sets the flag to false when the text is not a whole number, so the value itself
    // can be ignored.
    bool numeric = false;
    built.id().toLongLong(&numeric);
    EXPECT_TRUE(numeric);
    EXPECT_FALSE(built.isRoot());
}

TEST_F(UserAdministrationTest, TheUsersListPutsTheSignedInUserFirstAndHidesRootFromManagers)
{
    // Deactivated before the watch starts, so that the first load already has to combine the user
    // records with the global flags.
    succeed(store->doc(QStringLiteral("global_users/") + clerk).set({{"isActive", false}}, cloud::SetOptions::merge()));
    signInAs(QStringLiteral("boss@firm.test"));
    UsersController &users = UsersController::instance();
    // The spy has to be connected before the watch starts, or it would miss the change it is meant
    // to count.
    QSignalSpy changes(&users, &UsersController::usersChanged);
    succeed(users.startWatching());
    succeed(users.startWatching());
    // Two of the three members: the founder is left out of a manager's list.
    ASSERT_EQ(users.users().size(), 2);
    EXPECT_EQ(users.users()[0].id(), boss);
    EXPECT_EQ(users.users()[1].id(), clerk);
    EXPECT_TRUE(users.canManageUsers());
    EXPECT_FALSE(users.isLoading());
    // users()[1] is the clerk, whose flag was cleared above. The activity comes from the global
    // record and not from the user record in the list.
    EXPECT_FALSE(users.isUserActive(users.users()[1]));
    EXPECT_TRUE(users.isUserActive(users.users()[0]));
    EXPECT_EQ(changes.count(), 1) << "the second start joined the running watch";

    // A new member appears live, sorted by name regardless of case.
    succeed(AppRepositoryRegistry::userRepository().addUser(
        AppUser(QStringLiteral("anna"), QStringLiteral("anna"), QStringLiteral("anna@firm.test")).withCreateQuotes(true)));
    ASSERT_TRUE(testsupport::waitUntil([&] { return users.users().size() == 3; }));
    // By name alone "anna" would come before "Boss". Standing second, she shows that the signed-in
    // user stays on top and the others are sorted below.
    EXPECT_EQ(users.users()[1].name(), QStringLiteral("anna"));

    // A reset drops the list, the rights and the activity flags, so nothing is left over for the
    // next person who signs in.
    succeed(users.reset());
    EXPECT_TRUE(users.users().isEmpty());
    EXPECT_FALSE(users.canManageUsers());
    EXPECT_TRUE(users.activeByUserId().isEmpty());
}

TEST_F(UserAdministrationTest, StaffSeeNoActivationAndRootSeesEveryone)
{
    // The boss really is deactivated, so the check below can tell "not shown to staff" from
    // "nothing to show".
    succeed(store->doc(QStringLiteral("global_users/") + boss).set({{"isActive", false}}, cloud::SetOptions::merge()));
    signInAs(QStringLiteral("clerk@firm.test"));
    UsersController &users = UsersController::instance();
    succeed(users.startWatching());
    EXPECT_EQ(users.users().size(), 2);
    EXPECT_FALSE(users.canManageUsers());
    // Staff do not get the activity flags. A user without a known flag counts as active, and so
    // the deactivated boss is reported active to the clerk.
    EXPECT_TRUE(users.activeByUserId().isEmpty());
    for (const AppUser &user : users.users())
        EXPECT_TRUE(users.isUserActive(user)) << user.id().toStdString();

    succeed(controller().signOut());
    signInAs(QStringLiteral("founder@firm.test"));
    // The controller was not reset in between. Starting as another person has to notice the change
    // and load anew, instead of joining the running watch as a repeated start does.
    succeed(users.startWatching());
    ASSERT_EQ(users.users().size(), 3) << "the new scope replaced the old watch";
    EXPECT_EQ(users.users()[0].id(), founder);
    EXPECT_TRUE(users.canManageUsers());
}

TEST(UserFormLocalOnlyTest, ACreatedUserGoesToTheLocalStoreAndCanBeRemoved)
{
    QTemporaryDir dir;
    // Points the preferences at the temporary folder, so the test neither reads nor changes the
    // real ones.
    LocalPreferences::resetInstanceForTesting(dir.path());
    // An initialised Firebase would send the save to the back end. ASSERT stops the test before it
    // writes anything in that case.
    ASSERT_FALSE(FirebaseBootstrap::isInitialized());
    LocalUserRepository local;
    // Counted instead of fixed, so the test does not depend on how many users the local store
    // starts with.
    const qsizetype builtIn = valueOf(local.getUsers()).size();

    // The form is handed a pointer, so `local` is declared before it and lives longer.
    UserFormController form(std::nullopt, std::nullopt, &local);
    // Switching the manager role on sets all seven permissions and switching it off keeps them.
    // Taking view-all away then removes the financial view as well, which leaves five,
    // createOrders among them.
    form.permissions = form.permissions.withManager(true).withManager(false).withViewAllRecords(false);
    // Without the back end there is no account to create, and hence no temporary password in the
    // input below.
    EXPECT_FALSE(form.requiresAuthProvisioning());
    EXPECT_FALSE(form.canEditProfilePhoto());
    UserFormInput input;
    input.email = QStringLiteral("local@firm.test");
    input.name = QStringLiteral("Local");
    const UserFormSaveOutcome outcome = valueOf(UserFormSaveHandler::save(form, input, std::nullopt));
    // The user is tested together with the flag because it is dereferenced right after.
    ASSERT_TRUE(outcome.saved && outcome.user);
    bool numeric = false;
    outcome.user->id().toLongLong(&numeric);
    EXPECT_TRUE(numeric) << "the id is the time in milliseconds";

    const QList<AppUser> users = valueOf(local.getUsers());
    ASSERT_EQ(users.size(), builtIn + 1);
    // The new user is added at the end and reads back equal to the one the save returned.
    EXPECT_EQ(users.last(), *outcome.user);
    EXPECT_FALSE(users.last().viewAllRecords());
    EXPECT_TRUE(users.last().createOrders());

    succeed(local.deleteUser(outcome.user->id()));
    EXPECT_EQ(valueOf(local.getUsers()).size(), builtIn);
    // Moves the preferences away from the temporary folder before `dir` deletes it at the end of
    // the scope.
    LocalPreferences::resetInstanceForTesting();
}

} // namespace
} // namespace accounts
