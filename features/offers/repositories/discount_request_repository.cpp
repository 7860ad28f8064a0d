/*
 * Default badge operations for a chosen set of offers, built on the repository's badge read for
 * all offers. The watch runs that read once, reports a single result or error, and shares a flag
 * with its handle so that nothing is reported after cancelling.
 */
#include "features/offers/repositories/discount_request_repository.h"
#include "features/features_namespace.h"

namespace features::offers {

QCoro::Task<DiscountRequestRepository::BadgeMap> DiscountRequestRepository::getDiscountRequestListBadgesOfOffers(std::optional<QString> requesterUserId,
                                                                                                               QStringList offerIds)
{
    QCoro::Task<BadgeMap> reading = getDiscountRequestListBadgeByOfferId(std::move(requesterUserId));
    const BadgeMap all = co_await std::move(reading);
    BadgeMap badges;
    for (const QString &id : std::as_const(offerIds)) {
        // Offers without a badge are left out of the result, and a repeated id ends up as one
        // entry.
        const auto badge = all.constFind(id);
        if (badge != all.constEnd())
            badges.insert(id, *badge);
    }
    co_return badges;
}

OfferWatch DiscountRequestRepository::watchDiscountRequestListBadgesOfOffers(std::optional<QString> requesterUserId, QStringList offerIds,
                                                                             BadgesCallback onBadges, ErrorCallback onError)
{
    auto active = std::make_shared<bool>(true);
    // The lambda captures nothing and takes parameters instead: they live in the coroutine's
    // frame, while captures would vanish with the temporary lambda at the first suspension.
    [](QCoro::Task<BadgeMap> reading, std::shared_ptr<bool> active, BadgesCallback onBadges, ErrorCallback onError) -> QCoro::Task<void> {
        std::exception_ptr failure;
        try {
            const BadgeMap badges = co_await std::move(reading);
            if (*active && onBadges)
                onBadges(badges);
            co_return;
        } catch (...) {
            failure = std::current_exception();
        }
        // The error is passed with `ended` true because no further answer follows.
        if (*active && onError)
            onError(failure, true);
    }(getDiscountRequestListBadgesOfOffers(std::move(requesterUserId), std::move(offerIds)), active, std::move(onBadges), std::move(onError));
    return OfferWatch([active] { *active = false; }, active);
}

} // namespace features::offers
