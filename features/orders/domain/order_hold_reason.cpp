/*
 * Maps hold reasons to their stored names and back. Reading tries storageValue on each entry of
 * values(), so the names are spelled in one place for both directions.
 */
#include "features/orders/domain/order_hold_reason.h"
#include "features/features_namespace.h"

namespace features::orders {

const QList<OrderHoldReason> &OrderHoldReasonStorage::values()
{
    // A reason missing from this list would still be written under its own name, but would read
    // back as `other`.
    static const QList<OrderHoldReason> all = {OrderHoldReason::assemblySiteNotReady,
                                               OrderHoldReason::customerWantsLaterAssembly,
                                               OrderHoldReason::paymentNotMade, OrderHoldReason::other};
    return all;
}

QString OrderHoldReasonStorage::storageValue(OrderHoldReason reason)
{
    switch (reason) {
    case OrderHoldReason::assemblySiteNotReady: return QStringLiteral("assemblySiteNotReady");
    case OrderHoldReason::customerWantsLaterAssembly: return QStringLiteral("customerWantsLaterAssembly");
    case OrderHoldReason::paymentNotMade: return QStringLiteral("paymentNotMade");
    case OrderHoldReason::other: return QStringLiteral("other");
    }
    return QStringLiteral("other");
}

std::optional<OrderHoldReason> OrderHoldReasonStorage::fromStorageValue(const std::optional<QString> &value)
{
    if (!value)
        return std::nullopt;
    for (OrderHoldReason reason : values()) {
        // The match is exact, case included: "PaymentNotMade" is not found and ends as `other`.
        if (storageValue(reason) == *value)
            return reason;
    }
    return OrderHoldReason::other;
}

} // namespace features::orders
