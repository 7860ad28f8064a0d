/*
 * Gives the repository registry two builder functions, one for offers and one for discount
 * requests. Each takes a `remote` flag and returns either a Firestore repository that owns a local
 * one, or the local repository alone.
 */
#include "features/offers/repositories/offer_repositories.h"
#include "features/features_namespace.h"

#include "core/startup/app_repository_registry.h"
#include "features/offers/repositories/firestore_discount_request_repository.h"
#include "features/offers/repositories/firestore_offer_repository.h"
#include "features/offers/repositories/local_discount_request_repository.h"
#include "features/offers/repositories/local_offer_repository.h"

namespace features::offers {

void OfferRepositories::install()
{
    // On top of what other features handed in already.
    AppRepositoryRegistry::FeatureBuilders builders = AppRepositoryRegistry::featureBuilders();
    // Nothing is built here: the repository is created when the builder is called, and the flag
    // passed then picks the kind.
    builders.offerRepository = [](bool remote) -> std::shared_ptr<OfferRepository> {
        if (remote)
            return std::make_shared<FirestoreOfferRepository>(LocalOfferRepository(LocalOfferRepository::Scope::firm));
        return std::make_shared<LocalOfferRepository>(LocalOfferRepository::Scope::device);
    };
    builders.discountRequestRepository = [](bool remote) -> std::shared_ptr<DiscountRequestRepository> {
        if (remote)
            return std::make_shared<FirestoreDiscountRequestRepository>(
                LocalDiscountRequestRepository(LocalDiscountRequestRepository::Scope::firm));
        return std::make_shared<LocalDiscountRequestRepository>(LocalDiscountRequestRepository::Scope::device);
    };
    // The builders were set on a local copy, so they reach the registry only through this call.
    AppRepositoryRegistry::setFeatureBuilders(std::move(builders));
}

} // namespace features::offers
