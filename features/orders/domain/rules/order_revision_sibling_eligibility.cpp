/*
 * Picks the orders that may join another order's revision request. Candidates are matched on the
 * offer they follow now, then put to the same request rule as a single order, and sorted by unit.
 */
#include "features/orders/domain/rules/order_revision_sibling_eligibility.h"
#include "features/features_namespace.h"

#include "features/orders/domain/rules/order_revision_policy.h"

#include <algorithm>

namespace features::orders {

QString OrderRevisionSiblingEligibility::effectiveSourceOfferId(const Order &order)
{
    // An empty stored id counts the same as a missing one, so both fall back to the first offer.
    const QString active = order.activeSourceOfferId.value_or(QString());
    return active.isEmpty() ? order.sourceOfferId : active;
}

QList<Order> OrderRevisionSiblingEligibility::eligibleSiblings(const Order &order, const QSet<QString> &excludedOrderIds,
                                                               const QList<Order> &candidates,
                                                               const std::optional<auth::AppUser> &user)
{
    // An order moved to a revision offer no longer matches those still on the first offer, though
    // all were made from it.
    const QString offerId = effectiveSourceOfferId(order);
    QList<Order> kept;
    for (const Order &candidate : candidates) {
        if (candidate.id == order.id || excludedOrderIds.contains(candidate.id)
            || effectiveSourceOfferId(candidate) != offerId)
            continue;
        // The excluded set stands for the pending revisions, so none is passed here.
        if (OrderRevisionPolicy::canRequestRevision(candidate, user))
            kept.append(candidate);
    }
    // The stable sort leaves candidates with the same unit index in the order they were given.
    std::stable_sort(kept.begin(), kept.end(), [](const Order &a, const Order &b) {
        return a.sourceOfferUnitIndex < b.sourceOfferUnitIndex;
    });
    return kept;
}

} // namespace features::orders
