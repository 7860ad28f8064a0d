#pragma once

#include "features/features_namespace.h"
#include "features/orders/domain/order.h"
#include "ui/theme/app_list_badge_colors.h"

namespace features::orders {

// What an order card's status badge says by its colour.
enum class OrderListBadgeKind { pendingApproval, approved, inProduction, completed, cancelled, onHold };

// The colours of an order card's badges, each (background, ink) for the dark or the light theme.
class OrderListStatusBadgeStyle {
public:
    // Cancelled, then held, then waiting, then produced, then in production, else approved.
    static OrderListBadgeKind kind(const Order &order);
    static AppTintedBadgeColors colors(bool isDark, const Order &order);
    static AppTintedBadgeColors colorsForKind(bool isDark, OrderListBadgeKind kind);
};

class OrderListRevisedBadgeStyle {
public:
    static AppTintedBadgeColors colors(bool isDark);
};

class OrderListAssemblyBadgeStyle {
public:
    static AppTintedBadgeColors colors(bool isDark);
};

class OrderListPriorityBadgeStyle {
public:
    static AppTintedBadgeColors colors(bool isDark, OrderPriority priority);
};

class OrderListWorkOrderBadgeStyle {
public:
    static AppTintedBadgeColors colors(bool isDark);
};

} // namespace features::orders
