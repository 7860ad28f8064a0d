/*
 * Gives the create-offer form its discount request actions: whether the user may ask, raising a
 * request through the sheet, and withdrawing one. Only the request's id passes between the last
 * two, so withdrawing looks up both the signed-in user and the stored request afresh.
 */
#include "features/offers/services/offer_creation_discount_request_flow.h"
#include "features/features_namespace.h"

#include "core/startup/app_repository_registry.h"
#include "core/utils/state_error.h"
#include "features/auth/controllers/auth_controller.h"
#include "features/offers/controllers/discount_request_controller.h"
#include "features/offers/pages/discount_request/discount_request_create_sheet.h"
#include "features/offers/repositories/discount_request_repository.h"
#include "features/offers/utils/discount_request_policy.h"

#include <memory>

namespace features::offers {

void OfferCreationDiscountRequestFlow::install()
{
    CreateOfferController::hooks().discountRequests = std::make_shared<OfferCreationDiscountRequestFlow>();
}

bool OfferCreationDiscountRequestFlow::canOpenDuringCreation(const auth::AppUser &user) const
{
    return DiscountRequestPolicy::canOpenDiscountRequestDuringCreation(user);
}

QCoro::Task<std::optional<QString>> OfferCreationDiscountRequestFlow::createRequestForOffer(QWidget *context, Offer offer,
                                                                                           auth::AppUser user)
{
    const std::optional<DiscountRequest> created = co_await showDiscountRequestCreateSheet(context, std::move(offer), std::move(user), false);
    // A sheet that yields no request is passed on as no id, not as an error.
    if (!created)
        co_return std::nullopt;
    co_return created->id;
}

QCoro::Task<void> OfferCreationDiscountRequestFlow::cancelDiscountRequest(QString requestId)
{
    const std::optional<auth::AppUser> user = auth::AuthController::instance().currentUser();
    // Checked before the lookup: with nobody signed in the call throws, whereas a request that is
    // gone or no longer pending ends it quietly below.
    if (!user)
        throw core::StateError(QStringLiteral("User cannot cancel this discount request."));
    const std::optional<DiscountRequest> request =
        co_await core::AppRepositoryRegistry::discountRequestRepository().getRequestById(std::move(requestId));
    // The status comes from the read just above, not from the time the request was raised, so an
    // answer given in between is noticed here and the caller still sees a normal return.
    if (!request || request->status != DiscountRequestStatus::pending)
        co_return;
    co_await DiscountRequestController::cancelRequest(*request, *user);
}

} // namespace features::offers
