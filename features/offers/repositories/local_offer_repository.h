#pragma once

#include "core/stores/firm_scoped_device_cache.h"
#include "features/features_namespace.h"
#include "features/offers/repositories/offer_repository.h"

namespace features::offers {

// Offers kept in the device's preferences: a list of texts, each the JSON form of one offer,
// newest first. A new offer goes to the front; an updated one keeps its place.
//
// In the local-only mode the list is the whole store and lives under "saved_offers_list". Behind
// the back end it is only a fallback for failed reads, and it belongs to one firm: its key
// carries the company and product ids, and every other firm's list is dropped as soon as this
// one is used, so one firm's offers never answer for another's.
class LocalOfferRepository : public OfferRepository, public core::FirmScopedDeviceCache<LocalOfferRepository> {
public:
    static constexpr const char *kSavedOffersKey = "saved_offers_list";
    static constexpr const char *kStorageKey = kSavedOffersKey;

    explicit LocalOfferRepository(Scope scope = Scope::device);

    // Emits the result of `getOffers` once, then ends.
    OfferWatch watchOffers(std::optional<auth::AppUser> viewer, OffersCallback onOffers, ErrorCallback onError = {}) override;
    // An entry that is not an offer (not JSON, or JSON that does not read as one) is logged and
    // left out; the others are read. A store that holds no list at all is logged and reads as
    // empty.
    QCoro::Task<QList<Offer>> getOffers(std::optional<auth::AppUser> viewer) override;
    QCoro::Task<std::optional<Offer>> getOfferById(QString id) override;
    // An offer with a figure that is not a number is refused (OfferPriceNotFiniteException) and
    // nothing is written. A failed write of the preferences is logged and then reaches the
    // caller: in the local-only mode nothing else holds the offer.
    QCoro::Task<void> saveOffer(Offer offer) override;
    QCoro::Task<void> deleteOffer(QString id) override;
    // Nothing happens when the list does not hold the offer.
    QCoro::Task<void> updateVisibleToUserIds(QString id, QStringList userIds) override;
};

} // namespace features::offers
