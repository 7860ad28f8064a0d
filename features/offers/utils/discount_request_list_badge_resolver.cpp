/*
 * Reduces discount requests to one badge per offer. Requests are grouped by offer, each group is
 * searched for a pending one, and failing that the answered ones are sorted by time and the first
 * decides. All of it works on the lists passed in and keeps no state.
 */
#include "features/offers/utils/discount_request_list_badge_resolver.h"
#include "features/features_namespace.h"

#include <algorithm>

namespace features::offers {

namespace {

// The status is not consulted: when both times are set, the completion time is used.
cloud::Timestamp resolutionTime(const DiscountRequest &request)
{
    if (request.completedAt)
        return *request.completedAt;
    if (request.rejectedAt)
        return *request.rejectedAt;
    return request.requestedAt;
}

} // namespace

QList<DiscountRequest> DiscountRequestListBadgeResolver::resolvedHistory(const QList<DiscountRequest> &requests)
{
    QList<DiscountRequest> answered;
    for (const DiscountRequest &request : requests) {
        if (request.status == DiscountRequestStatus::completed || request.status == DiscountRequestStatus::rejected)
            answered.append(request);
    }
    // A request completed at 10:00 comes before one rejected at 09:00, even if the second was
    // requested later. The sort is not stable, so answers with equal times may come out in either
    // order.
    std::sort(answered.begin(), answered.end(), [](const DiscountRequest &a, const DiscountRequest &b) {
        return resolutionTime(a) > resolutionTime(b);
    });
    return answered;
}

std::optional<DiscountRequestListBadgeStatus> DiscountRequestListBadgeResolver::resolveBadge(const QList<DiscountRequest> &requests)
{
    const bool anyPending = std::any_of(requests.begin(), requests.end(), [](const DiscountRequest &request) {
        return request.status == DiscountRequestStatus::pending;
    });
    if (anyPending)
        return DiscountRequestListBadgeStatus::pending;
    const QList<DiscountRequest> answered = resolvedHistory(requests);
    if (answered.isEmpty())
        return std::nullopt;
    // The history holds only completed and rejected requests, so anything not completed here was
    // rejected.
    return answered.first().status == DiscountRequestStatus::completed ? DiscountRequestListBadgeStatus::accepted
                                                                       : DiscountRequestListBadgeStatus::rejected;
}

QHash<QString, DiscountRequestListBadgeStatus> DiscountRequestListBadgeResolver::resolveBadges(const QList<DiscountRequest> &requests)
{
    QHash<QString, QList<DiscountRequest>> byOffer;
    for (const DiscountRequest &request : requests)
        byOffer[request.offerId].append(request);
    QHash<QString, DiscountRequestListBadgeStatus> badges;
    for (auto it = byOffer.cbegin(); it != byOffer.cend(); ++it) {
        // A group always has at least one request, but it yields no badge when none of them is
        // pending, completed or rejected.
        if (const auto badge = resolveBadge(it.value()))
            badges.insert(it.key(), *badge);
    }
    return badges;
}

} // namespace features::offers
