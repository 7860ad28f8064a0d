/*
 * Logs orders whose assembly days cannot be read and remembers in told_ what was reported, so
 * repeated calls with unchanged orders stay quiet.
 */
#include "features/orders/domain/rules/unreadable_assembly_days_log.h"

#include "features/orders/domain/rules/order_assembly_occupancy.h"

#include <QDebug>

namespace features::orders {

void UnreadableAssemblyDaysLog::note(const QList<Order> &orders)
{
    for (const Order &order : orders) {
        const QStringList unreadable = OrderAssemblyOccupancy::unreadableDateKeys(order);
        if (unreadable.isEmpty())
            continue;
        const QString days = unreadable.join(QStringLiteral(", "));
        // An order whose unreadable days change makes a new key and is logged again.
        if (told_.contains(order.id + QLatin1Char('\n') + days))
            continue;
        told_.insert(order.id + QLatin1Char('\n') + days);
        qDebug().noquote() << QStringLiteral("Order %1 keeps assembly days the plan cannot read: %2").arg(order.id, days);
    }
}

} // namespace features::orders
