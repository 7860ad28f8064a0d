/*
 * Answers the access rules' questions about a caller from its membership, rank and flags in the
 * firm and from the stored order. Seeing an order has two ways, viewsAllOrders and
 * orderSharedWith, which seesOrder joins.
 */
#include "features/orders/backend/order_rule_checks.h"


namespace features::orders {

using namespace cloud::rule_terms;

// Stops at the first flag the caller has; an empty list gives false.
bool OrderRuleChecks::hasAnyFlag(RuleContext &ctx, const QString &c, std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        if (Checks::callerFlag(ctx, c, key))
            return true;
    }
    return false;
}

bool OrderRuleChecks::viewsAllOrders(RuleContext &ctx, const QString &c)
{
    // A caller outside the firm is turned down before root standing or flags are looked at.
    if (!ctx.isMember(c))
        return false;
    return ctx.isRoot(c) || hasAnyFlag(ctx, c, {"isManager", "viewAllRecords", "approveOrders", "enterProductionStages", "enterAssemblyAndDelivery"});
}

bool OrderRuleChecks::orderSharedWith(const StoredDocument *order, const QString &uid)
{
    return Checks::stringField(order, "createdByUserId") == uid || Checks::listsUidIn(order, "visibleToUserIds", uid);
}

bool OrderRuleChecks::seesOrder(RuleContext &ctx, const QString &c, const StoredDocument *order)
{
    // A null order is seen by nobody, not even the root.
    return order && (viewsAllOrders(ctx, c) || (ctx.isMember(c) && orderSharedWith(order, ctx.uid())));
}

bool OrderRuleChecks::managesOrderAccess(RuleContext &ctx, const QString &c, const StoredDocument *order)
{
    return ctx.isManagerOrRoot(c) || (ctx.isMember(c) && Checks::stringField(order, "createdByUserId") == ctx.uid());
}

bool OrderRuleChecks::approvesOrders(RuleContext &ctx, const QString &c)
{
    return ctx.isManagerOrRoot(c) || (ctx.isMember(c) && Checks::callerFlag(ctx, c, "approveOrders"));
}

bool OrderRuleChecks::seesFinancialRecords(RuleContext &ctx, const QString &c)
{
    return ctx.isManagerOrRoot(c) || (ctx.isMember(c) && Checks::callerFlag(ctx, c, "viewAllRecords"));
}

cloud::ResourcePath OrderRuleChecks::orderPathBeside(const StoredDocument *doc, const QString &orderId)
{
    // Two parents up leads past the collection: from root/order_revisions/r1 to root, then down to
    // root/orders/{orderId}. The document must not be null.
    return doc->path.parent().parent().child(QStringLiteral("orders")).child(orderId);
}

} // namespace features::orders
