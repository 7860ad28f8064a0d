/*
 * Checks who may open, edit, create, see or revoke the session of which user, mostly as tables of
 * an acting user against a target. An empty actor stands for nobody signed in. The policy reads
 * the root administrator's address from static state, so the fixture sets it before each test and
 * clears it afterwards. The last test covers the form's permission switches, where one switch can
 * pull others along, and their trip into a user and back.
 */
#include "features/auth/domain/app_user.h"
#include "features/auth/domain/user_edit_policy.h"
#include "features/auth/domain/user_form_permissions.h"

#include <gtest/gtest.h>

using namespace features;
using namespace features::auth;

namespace {

// Staff start with the quotes permission alone, which makes flags added by a promotion visible in
// a comparison.
AppUser staff(const QString &id)
{
    return AppUser(id, id, id + QStringLiteral("@firm.test")).withCreateQuotes(true);
}

AppUser manager(const QString &id)
{
    return AppUser(id, id, id + QStringLiteral("@firm.test")).withIsManager(true).withAllPermissions();
}

const AppUser kStaff = staff(QStringLiteral("staff"));
const AppUser kStaff2 = staff(QStringLiteral("staff2"));
const AppUser kManager = manager(QStringLiteral("manager"));
const AppUser kManager2 = manager(QStringLiteral("manager2"));
const AppUser kRoot = manager(QStringLiteral("root")).withIsRoot(true);

class UserEditPolicyTable : public ::testing::Test {
protected:
    void SetUp() override { UserEditPolicy::setRootAdministratorEmailForTesting(QStringLiteral(" Owner@Firm.test ")); }
    void TearDown() override { UserEditPolicy::setRootAdministratorEmailForTesting(std::nullopt); }
};

TEST_F(UserEditPolicyTable, ActorByTargetByField)
{
    struct Row {
        const char *name;
        std::optional<AppUser> actor;
        AppUser target;
        bool open, name_, permissions;
        // Empty where there is no actor, since canRevokeSession is called with a user and not an
        // optional; the loop skips the check for those rows.
        std::optional<bool> revoke;
    };
    // Opening the editor grants nothing by itself: with nobody signed in a staff member's editor
    // opens, yet neither name nor permissions can be changed. A manager may rename another manager
    // and revoke that session, but only root changes a manager's permissions. No actor changes
    // their own permissions or revokes their own session, root included.
    const Row rows[] = {
        {"nobody, staff", std::nullopt, kStaff, true, false, false, std::nullopt},
        {"nobody, root", std::nullopt, kRoot, false, false, false, std::nullopt},
        {"staff, self", kStaff, kStaff, true, true, false, false},
        // Staff may not touch anyone else, whatever screen they reach.
        {"staff, other staff", kStaff, kStaff2, true, false, false, false},
        {"staff, manager", kStaff, kManager, true, false, false, false},
        {"staff, root", kStaff, kRoot, false, false, false, false},
        {"manager, staff", kManager, kStaff, true, true, true, true},
        {"manager, other manager", kManager, kManager2, true, true, false, true},
        {"manager, self", kManager, kManager, true, true, false, false},
        {"manager, root", kManager, kRoot, false, false, false, false},
        {"root, manager", kRoot, kManager, true, true, true, true},
        {"root, staff", kRoot, kStaff, true, true, true, true},
        {"root, self", kRoot, kRoot, true, true, false, false},
    };
    for (const Row &row : rows) {
        EXPECT_EQ(UserEditPolicy::canOpenEditor(row.actor, row.target), row.open) << row.name;
        EXPECT_EQ(UserEditPolicy::canEditName(row.actor, row.target), row.name_) << row.name;
        EXPECT_EQ(UserEditPolicy::canEditPermissions(row.actor, row.target), row.permissions) << row.name;
        if (row.revoke) {
            EXPECT_EQ(UserEditPolicy::canRevokeSession(*row.actor, row.target), *row.revoke) << row.name;
        }
    }
}

TEST_F(UserEditPolicyTable, UpdateGuardsKeepWhatTheActorMayNotChange)
{
    // Differs from kStaff2 in name, photo, manager flag, address and password flag, so each guard
    // below has something to keep or let through.
    const AppUser proposal = kStaff2.withName(QStringLiteral("Renamed")).withProfilePhotoBase64(QStringLiteral("AAAA"))
                                 .withIsManager(true).withEmail(QStringLiteral("x@y.z")).withMustChangePassword(true);
    // A staff member's edit of someone else is dropped entirely.
    EXPECT_EQ(UserEditPolicy::applyUpdateGuards(kStaff, kStaff2, proposal), kStaff2);
    // A manager changes name, photo and flags, never the address or the password flag.
    EXPECT_EQ(UserEditPolicy::applyUpdateGuards(kManager, kStaff2, proposal),
              kStaff2.withName(QStringLiteral("Renamed")).withProfilePhotoBase64(QStringLiteral("AAAA")).withIsManager(true)
                  .withAllPermissions());
    // Root is left alone by everyone else.
    EXPECT_EQ(UserEditPolicy::applyUpdateGuards(kManager, kRoot, kRoot.withName(QStringLiteral("X"))), kRoot);
}

TEST_F(UserEditPolicyTable, OnlyManagersCreateUsersAndOnlyRootHandsOutTheRootAddress)
{
    struct Row {
        const char *name;
        std::optional<AppUser> actor;
        const char *email;
        bool allowed;
    };
    const Row rows[] = {
        {"nobody", std::nullopt, "new@firm.test", false},
        {"staff", kStaff, "new@firm.test", false},
        {"manager", kManager, "new@firm.test", true},
        {"manager, root address in other case and blanks", kManager, "  OWNER@firm.test ", false},
        {"root, root address", kRoot, "owner@firm.test", true},
    };
    for (const Row &row : rows)
        EXPECT_EQ(UserEditPolicy::canCreateUser(row.actor, QString::fromLatin1(row.email)), row.allowed) << row.name;
    // With no root address configured, an empty new address must not count as a match; a bare
    // comparison of two empty strings would refuse the manager.
    UserEditPolicy::setRootAdministratorEmailForTesting(QString());
    EXPECT_TRUE(UserEditPolicy::canCreateUser(kManager, QString()));
}

TEST_F(UserEditPolicyTable, VisibleUsersKeepTheirOrderAndHideRootFromAllButRoot)
{
    // Root stands in the middle of an unsorted list, so a filter that reordered the others would
    // fail the comparison.
    const QList<AppUser> users{kStaff2, kRoot, kManager, kStaff};
    const QList<AppUser> withoutRoot{kStaff2, kManager, kStaff};
    EXPECT_EQ(UserEditPolicy::usersVisibleTo(std::nullopt, users), withoutRoot);
    EXPECT_EQ(UserEditPolicy::usersVisibleTo(kManager, users), withoutRoot);
    EXPECT_EQ(UserEditPolicy::usersVisibleTo(kRoot, users), users);
}

TEST(UserFormPermissionsTest, SwitchDependencies)
{
    const UserFormPermissions none;
    EXPECT_EQ(UserFormPermissions::fromUser(std::nullopt), none);
    EXPECT_FALSE(none.anySet());

    const UserFormPermissions managerOff = none.withManager(true).withManager(false);
    EXPECT_FALSE(managerOff.isManager);
    // The first value is the manager flag, the other seven the permissions. Switching manager on
    // sets them all; switching it off clears only the flag itself.
    EXPECT_EQ(managerOff, (UserFormPermissions{false, true, true, true, true, true, true, true}));

    const UserFormPermissions financial = none.withViewFinancialRecords(true);
    EXPECT_TRUE(financial.viewAllRecords && financial.viewFinancialRecords);
    // The dependency runs one way: financial records need the view of all records, so dropping
    // that view drops both, while dropping the financial switch leaves the view on.
    EXPECT_EQ(financial.withViewAllRecords(false), none);
    EXPECT_EQ(financial.withViewFinancialRecords(false), none.withViewAllRecords(true));

    const UserFormPermissions orders = none.withCreateOrders(true);
    EXPECT_TRUE(orders.createQuotes && orders.createOrders);
    // The fourth value is the quotes permission. Orders switched it on, and it stays on when
    // orders are switched off; the values left out are off.
    EXPECT_EQ(orders.withCreateOrders(false), (UserFormPermissions{false, false, false, true}));

    const AppUser built = orders.toAppUser(QStringLiteral("1"), QStringLiteral("N"), QStringLiteral("n@x.y"), false, true,
                                           std::nullopt, QStringLiteral("AAAA"));
    // The switches must survive the trip into a user and back, or a form filled from a saved user
    // would show other settings than were chosen.
    EXPECT_EQ(UserFormPermissions::fromUser(built), orders);
    EXPECT_TRUE(built.mustChangePassword());
    EXPECT_EQ(built.profilePhotoBase64(), QStringLiteral("AAAA"));
}

} // namespace
