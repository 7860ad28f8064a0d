/*
 * Finds the number a revision is based on, trying the offer's own number, then the stored root's,
 * then the own number with its suffixes stripped. The overload without a repository settles the
 * first case itself and hands the rest to the other.
 */
#include "features/offers/services/revision_offer_root_lookup.h"
#include "features/features_namespace.h"

#include "core/startup/app_repository_registry.h"
#include "features/offers/repositories/offer_repository.h"
#include "features/offers/domain/revision_offer_number.h"

namespace features::offers {

QCoro::Task<QString> RevisionOfferRootLookup::resolveRootOfferNumber(Offer offer)
{
    // Asking the registry only when a lookup is due keeps plain offers free of its start-up.
    if (!offer.isRevision || offer.rootOfferId.value_or(offer.id) == offer.id)
        co_return offer.offerNumber;
    co_return co_await resolveRootOfferNumber(std::move(offer), core::AppRepositoryRegistry::offerRepository());
}

QCoro::Task<QString> RevisionOfferRootLookup::resolveRootOfferNumber(Offer offer, OfferRepository &repository)
{
    // Tested here too, since callers may enter through this overload directly.
    if (!offer.isRevision)
        co_return offer.offerNumber;
    // A revision without a root id counts as its own root and keeps its number without a lookup.
    const QString rootId = offer.rootOfferId.value_or(offer.id);
    if (rootId == offer.id)
        co_return offer.offerNumber;
    const std::optional<Offer> root = co_await repository.getOfferById(rootId);
    if (root && !root->offerNumber.isEmpty())
        co_return root->offerNumber;
    co_return RevisionOfferNumber::stripRevisionSuffixes(offer.offerNumber);
}

} // namespace features::offers
