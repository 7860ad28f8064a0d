/*
 * Decides who may read, list and write orders, the work-order counter and financial records, and
 * registers these decisions by document path. The {c} and {id} parts of a path reach the handlers
 * as Vars, with {c} naming the company whose membership and rights count. Reads and lists go
 * through the visibility policies, while order updates, counter steps and approval records are
 * judged by the functions of the update rules.
 */
#include "features/orders/functions/order_access_rules.h"
#include "features/features_namespace.h"

#include "cloud/documents/rule_terms.h"
#include "features/orders/functions/order_update_rules.h"
#include "features/orders/models/order_json.h"
#include "features/orders/utils/financial_record_visibility_policy.h"
#include "features/orders/utils/order_visibility.h"

namespace features::orders {

namespace {

using namespace cloud::rule_terms;

// An order is seen by who sees every order, its creator and who its access list names; anyone
// else's lists are narrowed to those, so no query hands out another member's order.
bool orderRead(RuleContext &ctx, const Vars &v, const StoredDocument *doc)
{
    const QString c = v[QStringLiteral("c")];
    const std::optional<auth::AppUser> user = orderRuleCaller(ctx, c);
    if (!user)
        return false;
    // A member may ask for an order that does not exist: there is no creator or access list to
    // test.
    if (!doc)
        return true;
    try {
        return OrderVisibility::canViewOrder(OrderJson::fromFirestore(doc->path.lastSegment(), doc->fields), *user);
    } catch (const std::exception &) {
        // A document that cannot be parsed gives no order to judge, so only a caller who may see
        // every order gets it.
        return OrderVisibility::canViewAllOrders(*user);
    }
}

ListOutcome orderList(RuleContext &ctx, const Vars &v, const QueryDefinition &)
{
    const std::optional<auth::AppUser> user = orderRuleCaller(ctx, v[QStringLiteral("c")]);
    if (!user)
        return Checks::allowIf(false);
    if (OrderVisibility::canViewAllOrders(*user))
        return Checks::allowIf(true);
    const QString uid = ctx.uid();
    // The predicate and the index hints state the same two conditions and have to stay in step. An
    // order created by u1 and shared with u2 is listed for both, but not for u3. The uid is
    // captured by value, so the predicate does not depend on this call's variables.
    return ListOutcome{true,
                       ListRestriction{[uid](const StoredDocument &doc) {
                                           return Checks::stringField(&doc, "createdByUserId") == uid
                                               || Checks::listsUidIn(&doc, "visibleToUserIds", uid);
                                       },
                                       {IndexHint::equals(QStringLiteral("createdByUserId"), uid),
                                        IndexHint::arrayContains(QStringLiteral("visibleToUserIds"), uid)}}};
}

// Orders are created by the back end's create-order function.
bool orderCreate(RuleContext &, const Vars &, const Write &)
{
    // This holds for managers and root as well.
    return false;
}

bool counterRead(RuleContext &ctx, const Vars &v, const StoredDocument *)
{
    return ctx.isMember(v[QStringLiteral("c")]);
}

bool counterWrite(RuleContext &ctx, const Vars &v, const Write &w)
{
    // The registered path matches any document under counters, so the id test keeps every other
    // counter closed to writes through this rule.
    return v[QStringLiteral("id")] == QLatin1String("work_order_number") && workOrderCounterWriteAllowed(ctx, v, w);
}

bool financialRecordRead(RuleContext &ctx, const Vars &v, const StoredDocument *)
{
    return FinancialRecordVisibilityPolicy::canReadFinancialRecordsFromRemote(orderRuleCaller(ctx, v[QStringLiteral("c")]));
}

ListOutcome financialRecordList(RuleContext &ctx, const Vars &v, const QueryDefinition &)
{
    // Listing is all or nothing: the read check ignores its document, so null can be passed.
    return Checks::allowIf(financialRecordRead(ctx, v, nullptr));
}

bool financialRecordWrite(RuleContext &ctx, const Vars &v, const Write &w)
{
    // Anyone else may only file the record of an order that they approve in the same commit,
    // carrying that order's number.
    return ctx.isManagerOrRoot(v[QStringLiteral("c")]) || approvalFinancialRecordWriteAllowed(ctx, v, w);
}

} // namespace

void OrderAccessRules::registerIn(cloud::BackEndRegistry &registry)
{
    cloud::AccessRuleSet &rules = registry.rules();
    rules.add(Rule{"companies/{c}/{product}/root/orders/{id}", orderRead, orderList, orderCreate, orderUpdateAllowed, Checks::managerOrRootWrite});
    // The same check serves create and update, because the first approval may find no counter
    // document yet.
    rules.add(Rule{"companies/{c}/{product}/root/counters/{id}", counterRead, nullptr, counterWrite, counterWrite, nullptr});
    // The last handler is narrower than the two before it: the exception for approvals does not
    // apply there.
    rules.add(Rule{"companies/{c}/{product}/root/financial_records/{id}", financialRecordRead, financialRecordList, financialRecordWrite,
                   financialRecordWrite, Checks::managerOrRootWrite});
    registry.addIndexHint({QStringLiteral("orders"), {QStringLiteral("createdByUserId"), QStringLiteral("visibleToUserIds"), QStringLiteral("sourceOfferId")}, {}});
}

} // namespace features::orders
