#pragma once

#include "core/firebase/paged_watch.h"
#include "features/auth/domain/app_user.h"
#include "features/features_namespace.h"
#include "features/offers/domain/offer.h"
#include "features/offers/models/offer_list_query.h"
#include "features/offers/repositories/offer_watch.h"

#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QStringList>

#include <exception>
#include <functional>
#include <optional>

namespace features::offers {

// What storing a new offer needs besides the offer.
struct OfferCreation {
    // The caller's pending discount request raised for the offer before it was stored: when the
    // offer is stored under another number, the request follows it.
    std::optional<QString> discountRequestId;
    // A revision offer's grouped orders, whose revision offers its number may replace.
    QStringList groupedOrderIds;
};

// Where offers live: documents of "offers" under the tenant's product root, or the local cache
// in local-only mode. Reads take the viewer and answer only what it may see.
class OfferRepository {
public:
    // Which offers a list a watch delivers may differ in from the list the same watch delivered
    // before it: `ids` where the watch knows, none where any offer may have changed (its first
    // list, a list read afresh).
    struct ListChange {
        std::optional<QSet<QString>> ids;
    };
    using OffersCallback = std::function<void(const QList<Offer> &, const ListChange &)>;
    // A query error: the stream stays open unless `ended` is true (a connectivity block, or a
    // stream that cannot go on).
    using ErrorCallback = std::function<void(std::exception_ptr error, bool ended)>;

    virtual ~OfferRepository() = default;

    virtual OfferWatch watchOffers(std::optional<auth::AppUser> viewer, OffersCallback onOffers, ErrorCallback onError = {}) = 0;
    virtual QCoro::Task<QList<Offer>> getOffers(std::optional<auth::AppUser> viewer) = 0;

    // The offers list: the offers `query` admits of those the viewer sees, in the list's order
    // (by number, as filterForViewer sorts), the first page at once and one page more at each
    // `loadMore`; every change to the offers loaded so far (one added at the top, one removed,
    // one changed) makes a new list. `atEnd`: no offer follows the last one listed. Without a
    // viewer: one empty list. This default, for stores this device holds whole, reads getOffers
    // and hands it out page by page.
    static constexpr qint64 kListPageSize = 50;
    using PagesCallback = std::function<void(const QList<Offer> &offers, const ListChange &change, bool atEnd)>;
    virtual core::PagedWatch watchOfferPages(std::optional<auth::AppUser> viewer, OfferListQuery query, PagesCallback onOffers,
                                             ErrorCallback onError = {});
    // How many offers the list of `query` holds in all, loaded or not.
    virtual QCoro::Task<qint64> countOffers(std::optional<auth::AppUser> viewer, OfferListQuery query);
    // No visibility rule is applied.
    virtual QCoro::Task<std::optional<Offer>> getOfferById(QString id) = 0;
    // Writes the whole offer as it is. Of a firm's offers, only what the access rules let a client
    // change directly; new offers and prices go through the two operations below.
    virtual QCoro::Task<void> saveOffer(Offer offer) = 0;
    // Stores a new offer and never replaces a stored one: when its number is taken, it is stored
    // under a fresh number (same format; id and number alike). A revision offer keeps its number
    // and replaces only a revision offer of the same or a grouped order, else it fails with
    // RevisionOfferConflictException. The offer as stored. A price the back end refuses for the
    // caller fails with OfferPriceBelowStaffFloorException. This default, for stores that hold
    // no one else's offers, checks and saves through the operations above.
    virtual QCoro::Task<Offer> createOffer(Offer offer, OfferCreation creation);
    // Writes `update` into the stored offer `id`, leaving every other field as stored (a
    // colleague's change made meanwhile stays); with `renumber` the offer also gets a fresh
    // number, its id unchanged. The stored offer after the edit.
    virtual QCoro::Task<Offer> updateOfferPricing(QString id, Offer::PricingUpdate update, bool renumber);
    virtual QCoro::Task<void> deleteOffer(QString id) = 0;
    // Every stored version of one offer, as it changes on any computer, until the watch is
    // cancelled. Local-only mode has no other computer and no watch: the handle is inactive.
    using OfferCallback = std::function<void(const Offer &)>;
    virtual OfferWatch watchOffer(QString id, OfferCallback onOffer);
    virtual QCoro::Task<void> updateVisibleToUserIds(QString id, QStringList userIds) = 0;
};

} // namespace features::offers
