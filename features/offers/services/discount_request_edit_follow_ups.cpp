/*
 * Connects a pricing edit to the discount request it answers. Once installed in
 * EditOfferController, it hands out a reduced view of the stored request and later takes that view
 * back to complete it. Only the id in the view counts then: the request is read again, so nothing
 * held during the edit decides the outcome.
 */
#include "features/offers/services/discount_request_edit_follow_ups.h"
#include "features/features_namespace.h"

#include "core/startup/app_repository_registry.h"
#include "features/offers/controllers/discount_request_controller.h"
#include "features/offers/controllers/offers_list_controller.h"
#include "features/offers/domain/offers_errors.h"
#include "features/offers/repositories/discount_request_repository.h"

#include <memory>

namespace features::offers {

void DiscountRequestEditFollowUps::install()
{
    EditOfferController::setFollowUps(std::make_shared<DiscountRequestEditFollowUps>());
}

QCoro::Task<std::optional<EditOfferDiscountRequest>> DiscountRequestEditFollowUps::getDiscountRequest(QString requestId)
{
    const std::optional<DiscountRequest> stored =
        co_await core::AppRepositoryRegistry::discountRequestRepository().getRequestById(std::move(requestId));
    if (!stored)
        co_return std::nullopt;
    EditOfferDiscountRequest request;
    request.id = stored->id;
    request.reason = stored->reason;
    request.requestedFromExistingOfferDetail = stored->requestedFromExistingOfferDetail;
    co_return request;
}

QCoro::Task<void> DiscountRequestEditFollowUps::completeDiscountRequest(auth::AppUser user, EditOfferDiscountRequest request)
{
    const std::optional<DiscountRequest> stored =
        co_await core::AppRepositoryRegistry::discountRequestRepository().getRequestById(request.id);
    if (!stored || stored->status != DiscountRequestStatus::pending) {
        // A request that is gone names no offer to sync by, so that case goes straight to the
        // exception. One that was found has its offer's requests synced first, before the throw
        // ends the call.
        if (stored)
            co_await OffersListController::instance().syncDiscountRequestsFromNotification(stored->offerId);
        throw DiscountRequestStaleStateException();
    }
    co_await DiscountRequestController::completeRequest(std::move(user), *stored);
}

} // namespace features::offers
