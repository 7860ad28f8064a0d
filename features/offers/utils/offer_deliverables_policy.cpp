/*
 * Tells whether an offer's PDF may be made, by reading its pending discount request from the
 * repository. canGeneratePdfFor awaits that read and leaves the decision to the synchronous
 * canGeneratePdf, so both give one answer.
 */
#include "features/offers/utils/offer_deliverables_policy.h"
#include "features/features_namespace.h"

#include "core/startup/app_repository_registry.h"
#include "features/offers/repositories/discount_request_repository.h"

namespace features::offers {

// The offer is taken by value, because a reference could dangle once the coroutine suspends.
QCoro::Task<bool> OfferDeliverablesPolicy::hasPendingDiscountRequest(Offer offer)
{
    QCoro::Task<std::optional<DiscountRequest>> reading =
        AppRepositoryRegistry::discountRequestRepository().getPendingRequestByOfferId(std::move(offer.id));
    const std::optional<DiscountRequest> pending = co_await std::move(reading);
    co_return pending.has_value();
}

QCoro::Task<bool> OfferDeliverablesPolicy::canGeneratePdfFor(Offer offer)
{
    auto checking = hasPendingDiscountRequest(std::move(offer));
    const bool pending = co_await checking;
    co_return canGeneratePdf(pending);
}

} // namespace features::offers
