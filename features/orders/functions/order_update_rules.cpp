#include "features/orders/functions/order_update_rules.h"

#include "features/orders/functions/order_rule_checks.h"

namespace features::orders {

using namespace cloud::rule_terms;

bool orderUpdateAllowed(RuleContext &ctx, const Vars &vars, const StoredDocument *before, const StoredDocument *after)
{
    const QString c = vars[QStringLiteral("c")];
    if (!before || !after || !OrderRuleChecks::seesOrder(ctx, c, before))
        return false;
    const std::set<QString> changed = Checks::changedFields(before, after);
    if (changed.empty())
        return true;
    // Who sees an order beyond its creator: the ones who manage its access list, nothing else.
    if (changed == std::set<QString>{QStringLiteral("visibleToUserIds")})
        return OrderRuleChecks::managesOrderAccess(ctx, c, before);
    // A changed offer price carried into the order: only to what the offer holds.
    return Checks::stringField(before, "status") != QLatin1String("cancelled") && OrderRuleChecks::pricingFollowsSourceOffer(ctx, before, after);
}

} // namespace features::orders
