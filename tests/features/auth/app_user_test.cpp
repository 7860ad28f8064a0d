/*
 * Checks the account rules that work on plain values: the user record's map and JSON forms,
 * lookups in a user list, display names derived from an address, password confirmation, and the
 * guards that decide what a create or an edit may store. Users are built with the two helpers
 * below and varied through the with... copies, which leave their source unchanged. The last test
 * sets the process-wide root address and has to take it back itself, since no fixture does that
 * here.
 */
#include "core/utils/format_exception.h"
#include "features/auth/domain/app_user.h"
#include "features/auth/repositories/user_repository_policy.h"
#include "features/auth/domain/app_user_resolver.h"
#include "features/auth/utils/bootstrap_display_name.h"
#include "features/auth/utils/password_validator.h"
#include "features/auth/domain/user_edit_policy.h"
#include "features/auth/utils/user_edit_policy_exception.h"
#include "tests/support/test_support.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace features;
using namespace features::auth;

namespace {

// The id is also part of the name, so "u1" becomes "Staff u1". Users made without an address share
// the default one, so tests of address lookups pass their own.
AppUser staff(const QString &id, const QString &email = QStringLiteral("s@firm.test"))
{
    return AppUser(id, QStringLiteral("Staff ") + id, email);
}

// Sets both the flag and the permissions. Tests of the guards' completion start from staff with
// the manager flag alone.
AppUser manager(const QString &id)
{
    return staff(id).withIsManager(true).withAllPermissions();
}

TEST(AppUserTest, MapFormRoundTripsEveryFieldAndWritesAllFifteenKeys)
{
    const AppUser user = staff(QStringLiteral("u1"))
                             .withProfilePhotoUrl(QStringLiteral("https://img/1.jpg"))
                             .withIsManager(true)
                             .withViewFinancialRecords(true)
                             .withEnterAssemblyAndDelivery(true)
                             .withMustChangePassword(true);
    const cloud::MapValue map = user.toFirestore();
    // An unset photo is still written, as null. Leaving it out would give fewer than 15 keys.
    EXPECT_EQ(map.size(), 15u);
    EXPECT_TRUE(map.at(QStringLiteral("profilePhotoBase64")).isNull());
    EXPECT_EQ(AppUser::fromFirestore(map), user);
    // The local list stores the JSON form; it reads back the same.
    const QJsonObject json = QJsonDocument::fromJson(QJsonDocument(user.toJson()).toJson()).object();
    EXPECT_EQ(json.size(), 15);
    EXPECT_TRUE(json.value(QStringLiteral("profilePhotoBase64")).isNull());
    EXPECT_EQ(AppUser::fromJson(json), user);
}

TEST(AppUserTest, ReadingFillsMissingFlagsButRefusesDamagedRecords)
{
    // Three keys are enough for a record: an absent flag reads as false and an absent photo as no
    // value.
    const cloud::MapValue bare{{"id", "7"}, {"name", "Old"}, {"email", "old@firm.test"}};
    const AppUser old = AppUser::fromFirestore(bare);
    EXPECT_FALSE(old.isManager() || old.isRoot() || old.viewAllRecords() || old.mustChangePassword());
    EXPECT_FALSE(old.profilePhotoUrl().has_value());

    struct Row {
        const char *name;
        cloud::MapValue data;
    };
    // Each row spoils one field. Absent and wrongly typed are different cases: a missing isManager
    // is accepted above, but a stored 1 is refused and not converted to true.
    const Row damaged[] = {
        {"missing name", {{"id", "7"}, {"email", "old@firm.test"}}},
        {"null id", {{"id", nullptr}, {"name", "Old"}, {"email", "old@firm.test"}}},
        {"number as name", {{"id", "7"}, {"name", 12}, {"email", "old@firm.test"}}},
        {"number as flag", {{"id", "7"}, {"name", "Old"}, {"email", "e"}, {"isManager", 1}}},
        {"photo as bool", {{"id", "7"}, {"name", "Old"}, {"email", "e"}, {"profilePhotoUrl", true}}},
    };
    for (const Row &row : damaged)
        EXPECT_THROW(AppUser::fromFirestore(row.data), FormatException) << row.name;
}

TEST(AppUserTest, CopyingTellsAClearedPhotoFromAnUntouchedOne)
{
    // The photo setter takes an optional, so nullopt clears the photo, while a copy made through
    // withName keeps "AAAA".
    const AppUser withPhoto = staff(QStringLiteral("1")).withProfilePhotoBase64(QStringLiteral("AAAA"));
    EXPECT_EQ(withPhoto.withName(QStringLiteral("New")).profilePhotoBase64(), QStringLiteral("AAAA"));
    EXPECT_FALSE(withPhoto.withProfilePhotoBase64(std::nullopt).profilePhotoBase64().has_value());
    EXPECT_EQ(withPhoto.withName(QStringLiteral("New")).id(), QStringLiteral("1"));
}

TEST(AppUserTest, LookupsNormaliseAddressesAndTrimIds)
{
    // Users 42 and 9 have the same address apart from capitals. The lookup gives 42, the first in
    // the list.
    const QList<AppUser> users{staff(QStringLiteral("42"), QStringLiteral("sales@firm.test")),
                               staff(QStringLiteral("Abc"), QString()),
                               staff(QStringLiteral("9"), QStringLiteral("SALES@firm.test"))};
    EXPECT_EQ(resolveAppUserByEmail(users, QStringLiteral("  Sales@Firm.TEST ")).value().id(), QStringLiteral("42"));
    // A blank address finds nobody, although user "Abc" has an empty address that the trimmed
    // input would equal.
    EXPECT_FALSE(resolveAppUserByEmail(users, QStringLiteral("   ")).has_value());
    EXPECT_FALSE(resolveAppUserByEmail(users, QStringLiteral("nobody@firm.test")).has_value());
    EXPECT_EQ(resolveAppUserById(users, QStringLiteral(" 42 ")).value().id(), QStringLiteral("42"));
    // Ids keep their case, unlike addresses, so "abc" does not find "Abc".
    EXPECT_FALSE(resolveAppUserById(users, QStringLiteral("abc")).has_value());
    EXPECT_FALSE(resolveAppUserById(users, QStringLiteral(" ")).has_value());
}

TEST(AppUserTest, BootstrapDisplayNames)
{
    // The part before the @ is split at dots, empty pieces are dropped, and each piece gets one
    // capital followed by small letters: "a..b" gives "A B" and "McDonald" gives "Mcdonald". If no
    // piece is left, or there is no @, the name is "Root Admin".
    const std::pair<const char *, const char *> rows[] = {
        {"sales.team@firm.test", "Sales Team"}, {"x@firm.test", "X"},        {"a..b@firm.test", "A B"},
        {"@firm.test", "Root Admin"},           {"no-at-sign", "Root Admin"}, {"  McDonald@Firm.test ", "Mcdonald"},
        {"...@firm.test", "Root Admin"},
    };
    for (const auto &[email, name] : rows)
        EXPECT_EQ(deriveBootstrapDisplayName(QString::fromUtf8(email)), QString::fromUtf8(name)) << email;
}

TEST(AppUserTest, PasswordConfirmationIsExact)
{
    EXPECT_TRUE(PasswordValidator::confirmationMatches(QStringLiteral("abc"), QStringLiteral("abc")));
    // A trailing blank counts as part of the password, so nothing is trimmed before comparing.
    EXPECT_FALSE(PasswordValidator::confirmationMatches(QStringLiteral("abc "), QStringLiteral("abc")));
    EXPECT_FALSE(PasswordValidator::confirmationMatches(QStringLiteral("Abc"), QStringLiteral("abc")));
}

TEST(UserRepositoryPolicyTest, CreationNeverMakesARootUserAndCompletesManagers)
{
    // The input claims to be both root and manager. Root is taken away, while the manager flag
    // alone brings in all permissions.
    const AppUser stored = UserRepositoryPolicy::guardCreate(staff(QStringLiteral("n")).withIsRoot(true).withIsManager(true));
    EXPECT_FALSE(stored.isRoot());
    EXPECT_TRUE(stored.hasAllPermissions());
    // Only managers are completed: a clerk allowed to create quotes does not gain the right to
    // view all records.
    EXPECT_FALSE(UserRepositoryPolicy::guardCreate(staff(QStringLiteral("m")).withCreateQuotes(true)).viewAllRecords());
}

TEST(UserRepositoryPolicyTest, UpdateGuards)
{
    const AppUser root = manager(QStringLiteral("root")).withIsRoot(true);
    const AppUser boss = manager(QStringLiteral("boss"));
    const AppUser clerk = staff(QStringLiteral("clerk")).withCreateQuotes(true);
    // Root normally counts as a manager too, so its flag is taken off here to leave boss as the
    // last one.
    const QList<AppUser> oneManager{root.withIsManager(false), boss, clerk};
    const QList<AppUser> twoManagers{root, boss, clerk};

    struct Row {
        const char *name;
        QList<AppUser> users;
        std::optional<AppUser> actor;
        AppUser stored;
        AppUser edited;
        std::optional<UserEditBlockReason> refused;
    };
    const Row rows[] = {
        {"root edited by a manager", twoManagers, boss, root, root.withName(QStringLiteral("X")), UserEditBlockReason::cannotEditRoot},
        {"root edited without actor", twoManagers, std::nullopt, root, root, UserEditBlockReason::cannotEditRoot},
        {"root edits itself", twoManagers, root, root, root.withName(QStringLiteral("Me")), std::nullopt},
        {"last manager demoted", oneManager, root, boss, boss.withIsManager(false), UserEditBlockReason::cannotDeleteLastManager},
        {"one of two managers demoted", twoManagers, root, boss, boss.withIsManager(false), std::nullopt},
    };
    for (const Row &row : rows) {
        // Declared inside the loop, so a row that throws nothing leaves it empty and equals an
        // empty `refused`.
        std::optional<UserEditBlockReason> reason;
        try {
            UserRepositoryPolicy::guardUpdate(row.users, row.actor, row.stored, row.edited);
        } catch (const UserEditPolicyException &e) {
            reason = e.reason();
        }
        EXPECT_EQ(reason, row.refused) << row.name;
    }

    // A self-edit keeps only the trimmed name and the photo.
    const AppUser self = UserRepositoryPolicy::guardUpdate(
        twoManagers, clerk, clerk,
        clerk.withName(QStringLiteral("  Clerk Two ")).withEmail(QStringLiteral("other@x")).withIsManager(true)
            .withProfilePhotoBase64(QStringLiteral("BBBB")));
    // The new address and the manager flag are dropped without an exception, so a self-edit that
    // asks for too much still succeeds.
    EXPECT_EQ(self, clerk.withName(QStringLiteral("Clerk Two")).withProfilePhotoBase64(QStringLiteral("BBBB")));

    // A manager editing another manager changes the name; the rights stay as stored.
    const AppUser peer = manager(QStringLiteral("peer"));
    const AppUser byManager = UserRepositoryPolicy::guardUpdate(
        twoManagers, boss, peer, peer.withName(QStringLiteral("Renamed")).withIsManager(false).withApproveOrders(false));
    EXPECT_EQ(byManager, peer.withName(QStringLiteral("Renamed")));

    // The root edits a clerk's rights; a new manager gets all seven permissions.
    const AppUser promoted = UserRepositoryPolicy::guardUpdate(twoManagers, root, clerk, clerk.withIsManager(true));
    EXPECT_TRUE(promoted.isManager() && promoted.hasAllPermissions());
}

TEST(UserEditPolicyTest, TheRootAddressAloneMakesNobodyRoot)
{
    // The controller tests use this same padded address with its verified owner signed in and get
    // true, so the spelling is not what makes the next check false.
    UserEditPolicy::setRootAdministratorEmailForTesting(QStringLiteral(" Owner@Firm.test "));
    // Without a signed-in account that verified the address, a record holding it is not root.
    EXPECT_FALSE(UserEditPolicy::isRootUser(staff(QStringLiteral("1"), QStringLiteral("owner@firm.test"))));
    EXPECT_TRUE(UserEditPolicy::isRootUser(staff(QStringLiteral("1")).withIsRoot(true)));
    UserEditPolicy::setRootAdministratorEmailForTesting(QString());
    // An empty root address must not match an empty address in a record, or each user without one
    // would be root.
    EXPECT_FALSE(UserEditPolicy::isRootUser(staff(QStringLiteral("1"), QString())));
    // The address is static state and would otherwise carry over into later tests of the same
    // process.
    UserEditPolicy::setRootAdministratorEmailForTesting(std::nullopt);
}

} // namespace
