#pragma once

#include "features/features_namespace.h"
#include "features/orders/domain/order.h"

#include <QString>

#include <optional>

namespace features::orders {

// What the leading badge of an order card shows: the number and, for a revised order, a
// second line naming the revision.
struct OrderWorkOrderBadge {
    QString number;
    std::optional<QString> revisionLine;

    friend bool operator==(const OrderWorkOrderBadge &, const OrderWorkOrderBadge &) = default;
};

// The texts of an order's work-order number wherever it is shown, in the current language.
class OrderWorkOrderDisplay {
public:
    // "Not assigned" without a number; the number; or the number with its revision once revised.
    static QString localizedLabel(const Order &order);
    // "Not assigned" without a number; else the number alone, revised or not.
    static QString numberLabel(const Order &order);
    // The same in a language the caller names (the back end, which has no current language).
    static QString localizedLabel(const Order &order, const QString &languageCode);
    // "Work Order …" around `localizedLabel`.
    static QString listLabel(const Order &order);
    // None without a number.
    static std::optional<OrderWorkOrderBadge> listLeadingBadge(const Order &order);
    // The number, or the order id while there is none, so two unnumbered orders' files differ.
    static QString fileNameToken(const Order &order);
};

} // namespace features::orders
