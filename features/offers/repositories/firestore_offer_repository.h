#pragma once

#include "cloud/documents/collection_reference.h"
#include "cloud/documents/query_snapshot.h"
#include "core/firebase/paged_live_list.h"
#include "features/features_namespace.h"
#include "features/offers/repositories/local_offer_repository.h"
#include "features/offers/repositories/offer_repository.h"

namespace features::offers {

// Offers as documents of "offers" under the active tenant's product root, one per offer under
// its id. The collection is resolved afresh at every call, so a change of tenant takes effect at
// once. Every call passes the connectivity guard first; its block reaches the caller unchanged
// and no fallback runs then.
//
// The local repository is a fallback for reads that fail, never for reads that come back empty:
// an offer the back end does not hold is not there, whatever this device remembers, and an empty
// collection is answered as empty (nothing of the device is ever written into a tenant). The
// local list is written only by the delete and access-list steps below, which keep it in line
// with the back end.
class FirestoreOfferRepository : public OfferRepository {
public:
    explicit FirestoreOfferRepository(LocalOfferRepository local = LocalOfferRepository(LocalOfferRepository::Scope::firm));

    // No viewer: one empty list, then the watch ends. A viewer who sees every record: the whole
    // collection by date. Anyone else: the offers they made merged with the offers granted to
    // them, a list only once both queries answered, the creator query's copy winning.
    //
    // A query's error reaches `onError` with `ended` false while the other query of a merged
    // watch still runs; the watch ends (`ended` true) with the connectivity block, or once no
    // query is left. A document that does not read as an offer is logged and left out of the
    // lists; the others are listed.
    OfferWatch watchOffers(std::optional<auth::AppUser> viewer, OffersCallback onOffers, ErrorCallback onError = {}) override;
    // A back-end refusal of the viewer's queries reads the whole collection as the rules let it
    // through; when that fails too, or for any other failure, the local list answers. A document
    // that does not read as an offer is logged and left out.
    QCoro::Task<QList<Offer>> getOffers(std::optional<auth::AppUser> viewer) override;
    // Pages of one query of the whole collection in the list's order (OfferListKeys), which the
    // access rules narrow to what the viewer sees; each page a live query (core::PagedLiveList).
    // A period is a range of dates, "approved" the back end's mark, a search one "text-contains"
    // of the substring index. A connectivity block ends the watch; so does a query's failure.
    core::PagedWatch watchOfferPages(std::optional<auth::AppUser> viewer, OfferListQuery query, PagesCallback onOffers,
                                     ErrorCallback onError = {}) override;
    // The same query counted by the back end.
    QCoro::Task<qint64> countOffers(std::optional<auth::AppUser> viewer, OfferListQuery query) override;
    // The list's query of `offers` and its pages as watchOfferPages runs them (the benchmarks of
    // the tab run the same).
    static cloud::Query listQuery(const cloud::Query &offers, const OfferListQuery &query);
    static core::PagedLiveList<Offer>::Setup listSetup(const std::optional<auth::AppUser> &viewer, PagesCallback onOffers, ErrorCallback onError);
    // A missing document is no offer. A failed read answers from the local list.
    QCoro::Task<std::optional<Offer>> getOfferById(QString id) override;
    // The whole document, replacing every field. Writes have no fallback. An offer with a figure
    // that is not a number is refused (OfferPriceNotFiniteException) before anything is sent.
    QCoro::Task<void> saveOffer(Offer offer) override;
    // Through the back end's "createOffer" and "updateOfferPricing", which judge the price and
    // keep numbers unique; the back end's refusal of a price reaches the caller as
    // OfferPriceBelowStaffFloorException, a revision number held elsewhere as
    // RevisionOfferConflictException.
    QCoro::Task<Offer> createOffer(Offer offer, OfferCreation creation) override;
    QCoro::Task<Offer> updateOfferPricing(QString id, Offer::PricingUpdate update, bool renumber) override;
    // The document, then the local copy.
    QCoro::Task<void> deleteOffer(QString id) override;
    OfferWatch watchOffer(QString id, OfferCallback onOffer) override;
    // Only "visibleToUserIds", on a document that must exist; then the local copy when there is
    // one.
    QCoro::Task<void> updateVisibleToUserIds(QString id, QStringList userIds) override;

    LocalOfferRepository &local() { return local_; }

private:
    static cloud::CollectionReference collection();
    static QList<Offer> mapDocuments(const cloud::QuerySnapshot &snapshot);
    QCoro::Task<QList<Offer>> readVisibleOffers(auth::AppUser viewer);

    LocalOfferRepository local_;
};

} // namespace features::offers
