/*
 * Checks two rules of the user administration without a window, a store or a sign-in: which badges
 * a user's flags produce, and how switching one permission changes the others. Both tests run a
 * table of named cases through one function and compare the whole result, so a rule that also
 * touches an unrelated badge or flag fails too. The case name is printed on failure to tell the
 * rows apart.
 */
#include "features/settings/utils/users_constants.h"
#include "features/settings/widgets/user_form_permissions_card.h"

#include <gtest/gtest.h>

using namespace features;
using namespace features::settings;
using auth::AppUser;
using auth::UserFormPermissions;

namespace {

AppUser plainUser()
{
    return AppUser(QStringLiteral("u1"), QStringLiteral("Ayla"), QStringLiteral("ayla@firm.test"));
}

// Keeps the badges in their given order, so comparing the key lists also checks the display order
// and catches repeats.
QStringList keysOf(const QList<UsersBadgeLook> &badges)
{
    QStringList keys;
    for (const UsersBadgeLook &b : badges)
        keys << b.key;
    return keys;
}

} // namespace

TEST(UsersBadges, RootAndManagerShowOneBadgeOthersOnePerPermission)
{
    struct Case {
        const char *name;
        AppUser user;
        QStringList expected;
    };
    const AppUser user = plainUser();
    // The quotes and assembly case switches assembly on first, yet expects the quotes badge first:
    // the order comes from badgesFor, not from the order in which the rights were granted.
    const QList<Case> cases = {
        {"no flags", user, {}},
        // The stored flag decides, even when the user also holds the manager role.
        {"root", user.withIsRoot(true).withIsManager(true).withAllPermissions(), {"badge_root"}},
        {"manager", user.withIsManager(true).withAllPermissions(), {"badge_manager"}},
        {"quotes and assembly", user.withEnterAssemblyAndDelivery(true).withCreateQuotes(true),
         {"badge_quotes", "badge_assembly"}},
        {"all seven without the manager role", user.withAllPermissions(),
         {"badge_view_all", "badge_view_financial", "badge_quotes", "badge_orders", "badge_approve",
          "badge_production", "badge_assembly"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(keysOf(UsersConstants::badgesFor(c.user)), c.expected) << c.name;
    // front() needs a non-empty list, which the root flag and the manager role each provide on
    // their own.
    EXPECT_EQ(UsersConstants::badgesFor(user.withIsRoot(true)).front().hue, AppUserBadgeHue::violet);
    EXPECT_EQ(UsersConstants::badgesFor(user.withIsManager(true)).front().hue, AppUserBadgeHue::blue);
}

TEST(UserFormPermissionSwitches, DependenciesBetweenTheSwitches)
{
    using F = UserFormPermissionFlag;
    UserFormPermissions none;
    UserFormPermissions all;
    // The manager role and the seven permissions make eight flags, so equality with `all` proves
    // that the role switched on everything.
    all.isManager = all.viewAllRecords = all.viewFinancialRecords = all.createQuotes = all.createOrders =
        all.approveOrders = all.enterProductionStages = all.enterAssemblyAndDelivery = true;
    UserFormPermissions viewBoth = none;
    viewBoth.viewAllRecords = viewBoth.viewFinancialRecords = true;
    UserFormPermissions quotesAndOrders = none;
    quotesAndOrders.createQuotes = quotesAndOrders.createOrders = true;
    UserFormPermissions allButManager = all;
    allButManager.isManager = false;
    UserFormPermissions onlyApprove = none;
    onlyApprove.approveOrders = true;
    UserFormPermissions onlyQuotes = none;
    onlyQuotes.createQuotes = true;
    UserFormPermissions onlyViewAll = none;
    onlyViewAll.viewAllRecords = true;

    struct Case {
        const char *name;
        UserFormPermissions from;
        F flag;
        bool on;
        UserFormPermissions expected;
    };
    const QList<Case> cases = {
        {"manager on sets all eight", none, F::isManager, true, all},
        {"manager off keeps the seven", all, F::isManager, false, allButManager},
        {"financial on brings view-all", none, F::viewFinancialRecords, true, viewBoth},
        {"view-all off takes financial", viewBoth, F::viewAllRecords, false, none},
        {"financial off leaves view-all", viewBoth, F::viewFinancialRecords, false, onlyViewAll},
        {"orders on brings quotes", none, F::createOrders, true, quotesAndOrders},
        {"quotes off takes orders", quotesAndOrders, F::createQuotes, false, none},
        {"quotes on leaves orders off", none, F::createQuotes, true, onlyQuotes},
        {"approve alone", none, F::approveOrders, true, onlyApprove},
    };
    // Two of the rules mirror each other: orders need quotes, so switching orders on from nothing
    // yields both, and switching quotes off from both yields nothing. Switching quotes on from
    // nothing yields quotes alone.
    for (const Case &c : cases)
        EXPECT_EQ(UserFormPermissionsCard::toggled(c.from, c.flag, c.on), c.expected) << c.name;
}
