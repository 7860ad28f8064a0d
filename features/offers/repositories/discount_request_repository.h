#pragma once

#include "features/features_namespace.h"
#include "features/offers/models/discount_request.h"
#include "features/offers/models/discount_request_list_badge_status.h"
#include "features/offers/repositories/offer_watch.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QString>

#include <exception>
#include <functional>
#include <optional>

namespace features::offers {

// Where discount requests live: documents of "discount_requests" under the tenant's product
// root, or the local preferences in local-only mode.
//
// The badge operations take the requester whose requests alone count, or none for every
// requester of the firm.
class DiscountRequestRepository {
public:
    using BadgeMap = QHash<QString, DiscountRequestListBadgeStatus>;
    using BadgesCallback = std::function<void(const BadgeMap &)>;
    // `ended` is true when the stream stops with this error.
    using ErrorCallback = std::function<void(std::exception_ptr error, bool ended)>;

    virtual ~DiscountRequestRepository() = default;

    virtual QCoro::Task<void> saveRequest(DiscountRequest request) = 0;
    // Writes the answer or withdrawal that `request` carries (its status is not pending) only
    // while the stored request is still pending, read and written in one step. False, with
    // nothing written, when the stored request is no longer pending or is not there.
    virtual QCoro::Task<bool> saveRequestIfPending(DiscountRequest request) = 0;
    virtual QCoro::Task<std::optional<DiscountRequest>> getRequestById(QString id) = 0;
    // Newest request first.
    virtual QCoro::Task<QList<DiscountRequest>> getRequestsByOfferId(QString offerId) = 0;
    virtual QCoro::Task<std::optional<DiscountRequest>> getPendingRequestByOfferId(QString offerId) = 0;
    virtual QCoro::Task<BadgeMap> getDiscountRequestListBadgeByOfferId(std::optional<QString> requesterUserId) = 0;
    virtual OfferWatch watchDiscountRequestListBadgeByOfferId(std::optional<QString> requesterUserId, BadgesCallback onBadges,
                                                               ErrorCallback onError = {}) = 0;
    // The badges of these offers alone (the offers a list has loaded), live, from their own
    // requests: what is read grows with the list, not with the firm. These defaults, for stores
    // this device holds whole, narrow the firm's badges and answer once.
    virtual OfferWatch watchDiscountRequestListBadgesOfOffers(std::optional<QString> requesterUserId, QStringList offerIds,
                                                              BadgesCallback onBadges, ErrorCallback onError = {});
    virtual QCoro::Task<BadgeMap> getDiscountRequestListBadgesOfOffers(std::optional<QString> requesterUserId, QStringList offerIds);
    // Calls `onChange` whenever a request of the offer that the signed-in user may read is
    // added or changes, on any computer, until the watch is cancelled. Local-only mode has no
    // other computer and no watch: the handle is inactive.
    virtual OfferWatch watchRequestsOfOffer(QString /*offerId*/, std::function<void()> /*onChange*/) { return {}; }
};

} // namespace features::offers
