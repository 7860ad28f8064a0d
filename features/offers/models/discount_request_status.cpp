/*
 * Maps discount request statuses to their stored texts and back, with the reverse lookup built on
 * the forward one.
 */
#include "features/offers/models/discount_request_status.h"
#include "features/features_namespace.h"

namespace features::offers {

QString DiscountRequestStatusStorage::storageValue(DiscountRequestStatus status)
{
    switch (status) {
    case DiscountRequestStatus::pending: return QStringLiteral("pending");
    case DiscountRequestStatus::completed: return QStringLiteral("completed");
    case DiscountRequestStatus::cancelled: return QStringLiteral("cancelled");
    case DiscountRequestStatus::rejected: return QStringLiteral("rejected");
    }
    // Reached only when the argument holds a number outside the enumerators, which a cast can
    // produce.
    return QStringLiteral("pending");
}

DiscountRequestStatus DiscountRequestStatusStorage::fromStorageValue(const std::optional<QString> &value)
{
    if (!value)
        return DiscountRequestStatus::pending;
    // A new status must join this list as well as the switch, or its stored text would read back
    // as pending.
    for (DiscountRequestStatus status : {DiscountRequestStatus::pending, DiscountRequestStatus::completed,
                                         DiscountRequestStatus::cancelled, DiscountRequestStatus::rejected}) {
        // The match is exact and case-sensitive, so "Completed" finds nothing and ends as pending.
        if (storageValue(status) == *value)
            return status;
    }
    return DiscountRequestStatus::pending;
}

} // namespace features::offers
