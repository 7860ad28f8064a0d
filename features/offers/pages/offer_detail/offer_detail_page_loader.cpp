/*
 * Reads what the offer page shows from the repositories and the order links, and returns it as
 * plain values without touching the page. Parameters are taken by value, so each coroutine keeps
 * its own copy while it waits.
 */
#include "features/features_namespace.h"
#include "features/offers/pages/offer_detail/offer_detail_page_loader.h"

#include "core/startup/app_repository_registry.h"
#include "features/auth/controllers/auth_controller.h"
#include "features/auth/repositories/user_repository.h"
#include "features/offers/pages/offer_detail/offer_detail_order_links.h"
#include "features/offers/repositories/discount_request_repository.h"
#include "features/offers/utils/discount_request_list_badge_resolver.h"
#include "features/offers/utils/offer_prepared_by.h"

namespace features::offers {

QCoro::Task<std::optional<OfferDetailPreparedByLoadResult>> OfferDetailPageLoader::loadPreparedBy(Offer offer)
{
    // Checked before any read. The empty result lets the caller tell "not loaded" from a loaded
    // name that is blank.
    if (!auth::AuthController::instance().currentUser())
        co_return std::nullopt;
    const QList<auth::AppUser> users = co_await AppRepositoryRegistry::userRepository().getUsers();
    co_return OfferDetailPreparedByLoadResult{true, resolveOfferPreparedByName(offer, users)};
}

QCoro::Task<OfferDetailDiscountLoadResult> OfferDetailPageLoader::loadDiscountRequestState(QString offerId)
{
    const QList<DiscountRequest> requests =
        co_await AppRepositoryRegistry::discountRequestRepository().getRequestsByOfferId(offerId);
    // Starts only after the requests have arrived. If either read fails, no result is returned, so
    // the caller never gets requests without users.
    QList<auth::AppUser> users = co_await AppRepositoryRegistry::userRepository().getUsers();

    OfferDetailDiscountLoadResult result;
    // The first pending request in the repository's order wins: completed, pending, pending yields
    // the second entry. Without one, pendingRequest stays empty.
    for (const DiscountRequest &request : requests) {
        if (request.status == DiscountRequestStatus::pending) {
            result.pendingRequest = request;
            break;
        }
    }
    result.history = DiscountRequestListBadgeResolver::resolvedHistory(requests);
    result.users = std::move(users);
    co_return result;
}

QCoro::Task<QList<OfferLinkedOrder>> OfferDetailPageLoader::loadLinkedOrders(QString offerId)
{
    const OfferDetailOrderLinks &links = OfferDetailOrderLinks::current();
    // The link is a replaceable function, and calling an empty one would throw.
    if (!links.loadLinkedOrders)
        co_return QList<OfferLinkedOrder>();
    co_return co_await links.loadLinkedOrders(std::move(offerId));
}

} // namespace features::offers
