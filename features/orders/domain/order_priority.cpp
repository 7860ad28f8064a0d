/*
 * Turns an order priority into its stored text and its label key, and reads stored text back. The
 * switch in storageValue is the single table of names: fromStorageValue searches it and labelKey
 * builds on it, so renaming an entry changes saved data, reading and labels together.
 */
#include "features/orders/domain/order_priority.h"
#include "features/features_namespace.h"

#include <QList>

namespace features::orders {

const QList<OrderPriority> &OrderPriorityStorage::values()
{
    static const QList<OrderPriority> all = {OrderPriority::urgent, OrderPriority::high, OrderPriority::normal,
                                             OrderPriority::low};
    return all;
}

QString OrderPriorityStorage::storageValue(OrderPriority priority)
{
    switch (priority) {
    case OrderPriority::urgent: return QStringLiteral("urgent");
    case OrderPriority::high: return QStringLiteral("high");
    case OrderPriority::normal: return QStringLiteral("normal");
    case OrderPriority::low: return QStringLiteral("low");
    }
    return QStringLiteral("normal");
}

OrderPriority OrderPriorityStorage::fromStorageValue(const std::optional<QString> &value)
{
    if (!value)
        return OrderPriority::normal;
    // Has to be tested apart from the loop, which matches current names only and would let this
    // one end as normal.
    if (*value == QLatin1String("onHold"))
        return OrderPriority::low;
    for (OrderPriority priority : values()) {
        if (storageValue(priority) == *value)
            return priority;
    }
    return OrderPriority::normal;
}

QString OrderPriorityStorage::labelKey(OrderPriority priority)
{
    return QStringLiteral("order_priority_") + storageValue(priority);
}

} // namespace features::orders
