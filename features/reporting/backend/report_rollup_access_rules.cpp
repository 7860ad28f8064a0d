#include "features/reporting/backend/report_rollup_access_rules.h"

#include "features/orders/backend/order_rule_checks.h"

namespace features::reporting {

namespace {

using namespace cloud::rule_terms;

// A rollup carries the firm's revenue and costs: it goes to whoever reads the financial records
// it was computed from, and to nobody else, not even to learn that a period has one.
bool rollupRead(RuleContext &ctx, const Vars &v, const StoredDocument *)
{
    return orders::OrderRuleChecks::seesFinancialRecords(ctx, v[QStringLiteral("c")]);
}

ListOutcome rollupList(RuleContext &ctx, const Vars &v, const QueryDefinition &)
{
    return Checks::allowIf(orders::OrderRuleChecks::seesFinancialRecords(ctx, v[QStringLiteral("c")]));
}

} // namespace

void ReportRollupAccessRules::registerIn(cloud::BackEndRegistry &registry)
{
    // No write check: the back end's own trigger writes them, past every rule. The queue of
    // periods waiting for a rebuild has no rule at all, so no client reaches it.
    registry.rules().add(Rule{QStringLiteral("companies/{c}/{product}/root/report_rollups/{id}"), rollupRead, rollupList, nullptr, nullptr, nullptr});
    registry.addIndexHint({QStringLiteral("report_rollups"), {}, {}});
    registry.addIndexHint({QStringLiteral("report_rollup_queue"), {}, {}});
}

} // namespace features::reporting
