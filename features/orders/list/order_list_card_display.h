#pragma once

#include "features/features_namespace.h"
#include "features/orders/domain/order.h"

#include <QPointF>
#include <QSet>
#include <QString>

#include <optional>

namespace features::orders {

// Whether an order card shows its "revised" badge: the order runs on a revision, or a revision
// of it is stored (also one still waiting).
class OrderListRevisedBadgeDisplay {
public:
    static bool showsBadge(const Order &order, const QSet<QString> &revisedOrderIds);
};

// The planned assembly on a card, until production is done.
class OrderListAssemblyBadgeDisplay {
public:
    static bool showsBadge(const Order &order);
    static std::optional<QString> label(const Order &order, const QString &languageCode);
};

// The priority on a card: only the ones that stand out from normal, and none once produced.
class OrderPriorityDisplay {
public:
    static bool showsListBadge(const Order &order);
    static QString listBadgeLabel(const Order &order);
};

// The line under the customer: creation date and source offer number.
class OrderListMetadataDisplay {
public:
    static QString primaryLine(const Order &order, const QString &languageCode);
};

class OrderListConstants {
public:
    // Figures sit high in their line box; the shift makes them look centred in the number badge.
    static QPointF workOrderBadgeNumberOpticalOffset(qreal fontSize);
};

} // namespace features::orders
