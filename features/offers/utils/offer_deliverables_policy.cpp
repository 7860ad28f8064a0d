#include "features/offers/utils/offer_deliverables_policy.h"
#include "features/features_namespace.h"

namespace features::offers {

namespace {

OfferDeliverablesPolicy::PendingDiscountRequestCheck &pendingCheck()
{
    static OfferDeliverablesPolicy::PendingDiscountRequestCheck check;
    return check;
}

} // namespace

void OfferDeliverablesPolicy::setPendingDiscountRequestCheck(PendingDiscountRequestCheck check)
{
    pendingCheck() = std::move(check);
}

QCoro::Task<bool> OfferDeliverablesPolicy::hasPendingDiscountRequest(Offer offer)
{
    const PendingDiscountRequestCheck check = pendingCheck();
    if (!check)
        co_return false;
    co_return co_await check(std::move(offer));
}

QCoro::Task<bool> OfferDeliverablesPolicy::canGeneratePdfFor(Offer offer)
{
    const bool pending = co_await hasPendingDiscountRequest(std::move(offer));
    co_return canGeneratePdf(pending);
}

} // namespace features::offers
