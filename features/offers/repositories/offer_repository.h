#pragma once

#include "features/auth/models/app_user.h"
#include "features/features_namespace.h"
#include "features/offers/models/offer.h"
#include "features/offers/repositories/offer_watch.h"

#include <QCoroTask>
#include <QList>
#include <QStringList>

#include <exception>
#include <functional>
#include <optional>

namespace features::offers {

// Where offers live: documents of "offers" under the tenant's product root, or the local cache
// in local-only mode. Reads take the viewer and answer only what it may see.
class OfferRepository {
public:
    using OffersCallback = std::function<void(const QList<Offer> &)>;
    // A query error: the stream stays open unless `ended` is true (a connectivity block, or a
    // stream that cannot go on).
    using ErrorCallback = std::function<void(std::exception_ptr error, bool ended)>;

    virtual ~OfferRepository() = default;

    virtual OfferWatch watchOffers(std::optional<auth::AppUser> viewer, OffersCallback onOffers, ErrorCallback onError = {}) = 0;
    virtual QCoro::Task<QList<Offer>> getOffers(std::optional<auth::AppUser> viewer) = 0;
    // No visibility rule is applied.
    virtual QCoro::Task<std::optional<Offer>> getOfferById(QString id) = 0;
    virtual QCoro::Task<void> saveOffer(Offer offer) = 0;
    virtual QCoro::Task<void> deleteOffer(QString id) = 0;
    virtual QCoro::Task<void> updateVisibleToUserIds(QString id, QStringList userIds) = 0;
};

} // namespace features::offers
