/*
 * Runs a table of users through ReportingAccessPolicy and compares six yes/no answers for each.
 * userWith turns a list of flag names into an AppUser, the table pairs that user with the expected
 * answers, and one loop puts every row to the static policy methods. Read together, the rows fix
 * an order of precedence: company rollups win over the operations view, which wins over the scoped
 * view.
 */
#include "features/reporting/services/reporting_access_policy.h"

#include <gtest/gtest.h>

using namespace features;
using namespace features::reporting;
using auth::AppUser;

namespace {

// An unknown name is reported through ADD_FAILURE, which does not return, so it can be used in a
// function with a result. The test then fails, but the user is still built from the remaining
// names.
AppUser userWith(std::initializer_list<const char *> flags)
{
    AppUser user(QStringLiteral("u1"), QStringLiteral("User"), QStringLiteral("user@a.test"));
    for (const char *flag : flags) {
        const QLatin1String name(flag);
        // Each result is assigned back to user, so flags add up: {"createQuotes", "approveOrders"}
        // ends with both set.
        if (name == QLatin1String("isRoot"))
            user = user.withIsRoot(true);
        else if (name == QLatin1String("isManager"))
            user = user.withIsManager(true);
        else if (name == QLatin1String("viewAllRecords"))
            user = user.withViewAllRecords(true);
        else if (name == QLatin1String("viewFinancialRecords"))
            user = user.withViewFinancialRecords(true);
        else if (name == QLatin1String("approveOrders"))
            user = user.withApproveOrders(true);
        else if (name == QLatin1String("enterProductionStages"))
            user = user.withEnterProductionStages(true);
        else if (name == QLatin1String("enterAssemblyAndDelivery"))
            user = user.withEnterAssemblyAndDelivery(true);
        else if (name == QLatin1String("createQuotes"))
            user = user.withCreateQuotes(true);
        else if (name == QLatin1String("createOrders"))
            user = user.withCreateOrders(true);
        else
            ADD_FAILURE() << "unknown flag " << flag;
    }
    return user;
}

TEST(ReportingAccessPolicyTest, EachKindOfUserGetsItsSourceAndItsCards)
{
    const struct {
        const char *what;
        // Empty stands for nobody signed in, which must be refused everything, just like a user
        // without flags.
        std::optional<AppUser> user;
        // The rows fill these by position, so reordering them changes the meaning of every row.
        // Adding approveOrders to createQuotes moves a user from scoped to ops and takes the
        // commercial cards away.
        bool access, rollups, ops, scoped, profitability, commercial;
    } cases[] = {
        {"root", userWith({"isRoot"}), true, true, false, false, true, true},
        {"manager without other flags", userWith({"isManager"}), true, true, false, false, true, true},
        {"manager with operations flags", userWith({"isManager", "approveOrders"}), true, true, false, false, true, true},
        {"all records and financial records", userWith({"viewAllRecords", "viewFinancialRecords"}), true, true, false, false, true, true},
        {"all records alone", userWith({"viewAllRecords"}), true, true, false, false, false, true},
        {"all records with an operations flag", userWith({"viewAllRecords", "enterProductionStages"}), true, true, false, false, false, true},
        {"financial records alone", userWith({"viewFinancialRecords"}), false, false, false, false, false, false},
        {"approves orders", userWith({"approveOrders"}), true, false, true, false, false, false},
        {"production stages", userWith({"enterProductionStages"}), true, false, true, false, false, false},
        {"assembly and delivery", userWith({"enterAssemblyAndDelivery"}), true, false, true, false, false, false},
        {"quotes and approval", userWith({"createQuotes", "approveOrders"}), true, false, true, false, false, false},
        {"quotes", userWith({"createQuotes"}), true, false, false, true, false, true},
        {"orders", userWith({"createOrders"}), true, false, false, true, false, true},
        {"quotes and orders", userWith({"createQuotes", "createOrders", "viewFinancialRecords"}), true, false, false, true, false, true},
        {"no flags", userWith({}), false, false, false, false, false, false},
        {"nobody signed in", std::nullopt, false, false, false, false, false, false},
    };
    for (const auto &c : cases) {
        // The expectations do not stop the loop, so this label tells which row a failure belongs
        // to.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ReportingAccessPolicy::canAccessReporting(c.user), c.access);
        EXPECT_EQ(ReportingAccessPolicy::usesCompanyRollups(c.user), c.rollups);
        EXPECT_EQ(ReportingAccessPolicy::usesOpsClientAggregation(c.user), c.ops);
        EXPECT_EQ(ReportingAccessPolicy::usesScopedAggregation(c.user), c.scoped);
        // Financial records alone open nothing; they add profitability only where viewAllRecords
        // already gives rollups. Root and manager need neither flag.
        EXPECT_EQ(ReportingAccessPolicy::canViewProfitability(c.user), c.profitability);
        EXPECT_EQ(ReportingAccessPolicy::canViewCommercialCards(c.user), c.commercial);
        // A user with access has exactly one source of figures.
        EXPECT_EQ(int(c.rollups) + int(c.ops) + int(c.scoped), c.access ? 1 : 0);
    }
}

} // namespace
