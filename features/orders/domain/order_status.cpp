/*
 * Maps order statuses to their stored texts and back. Several stored texts may read as one status,
 * but each status is written as a single text, so reading an older record and saving it again
 * normalizes it.
 */
#include "features/orders/domain/order_status.h"
#include "features/features_namespace.h"

#include <QStringList>

namespace features::orders {

QString OrderStatusStorage::storageValue(OrderStatus status)
{
    switch (status) {
    case OrderStatus::pendingApproval: return QStringLiteral("pendingApproval");
    case OrderStatus::approved: return QStringLiteral("approved");
    case OrderStatus::cancelled: return QStringLiteral("cancelled");
    }
    return QStringLiteral("pendingApproval");
}

OrderStatus OrderStatusStorage::fromStorageValue(const std::optional<QString> &value)
{
    // Static, so the list is built once, on the first call.
    static const QStringList approvedStages = {QStringLiteral("approved"),  QStringLiteral("leadTimeDefined"),
                                               QStringLiteral("inProduction"), QStringLiteral("shipped"),
                                               QStringLiteral("assembled"), QStringLiteral("completed")};
    if (!value)
        return OrderStatus::pendingApproval;
    // "shipped" reads as approved and would be written back as "approved": the stage itself does
    // not survive the round trip.
    if (approvedStages.contains(*value))
        return OrderStatus::approved;
    if (*value == QLatin1String("cancelled"))
        return OrderStatus::cancelled;
    return OrderStatus::pendingApproval;
}

} // namespace features::orders
