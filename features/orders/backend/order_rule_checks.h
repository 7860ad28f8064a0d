#pragma once

#include "cloud/documents/rule_terms.h"
#include "features/features_namespace.h"

namespace features::orders {

// The questions the orders feature's access rules ask about the caller and the stored orders,
// for the rules of every collection that hangs off an order. "c" is the firm.
class OrderRuleChecks {
public:
    using RuleContext = cloud::RuleContext;
    using StoredDocument = cloud::StoredDocument;

    // A member that sees every order of its firm.
    static bool viewsAllOrders(RuleContext &ctx, const QString &c);
    // The order is the caller's own or is granted to it.
    static bool orderSharedWith(const StoredDocument *order, const QString &uid);
    static bool seesOrder(RuleContext &ctx, const QString &c, const StoredDocument *order);
    // The root, a manager, or the order's creator.
    static bool managesOrderAccess(RuleContext &ctx, const QString &c, const StoredDocument *order);
    // The root, managers and the holders of approveOrders.
    static bool approvesOrders(RuleContext &ctx, const QString &c);
    // The root, managers and viewers of every record: who sees an order's money.
    static bool seesFinancialRecords(RuleContext &ctx, const QString &c);
    // A caller flag from the list.
    static bool hasAnyFlag(RuleContext &ctx, const QString &c, std::initializer_list<const char *> keys);

    // The order with `orderId` next to a document of the firm's product root.
    static cloud::ResourcePath orderPathBeside(const StoredDocument *doc, const QString &orderId);
};

} // namespace features::orders
