/*
 * Checks what is already stored under a revision offer's id and throws before an unrelated offer
 * is replaced.
 */
#include "features/offers/domain/revision_offer_write_guard.h"
#include "features/features_namespace.h"

#include "features/offers/domain/offers_errors.h"

namespace features::offers {

void RevisionOfferWriteGuard::assertCompatible(const std::optional<Offer> &existing,
                                               const QStringList &groupedOrderIds, const QString &orderId)
{
    if (!existing)
        return;
    // An ordinary offer is refused even when it is linked to the same order.
    if (!existing->isRevision)
        throw RevisionOfferConflictException();
    const QString linked = existing->linkedOrderId.value_or(QString());
    // A revision offer linked to no order conflicts with none, so it may be replaced.
    if (linked.isEmpty())
        return;
    // A revision offer of the same order or group may be written again.
    if (linked == orderId || groupedOrderIds.contains(linked))
        return;
    throw RevisionOfferConflictException();
}

} // namespace features::offers
