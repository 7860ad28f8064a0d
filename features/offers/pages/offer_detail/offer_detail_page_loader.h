#pragma once

#include "features/auth/domain/app_user.h"
#include "features/features_namespace.h"
#include "features/offers/models/discount_request.h"
#include "features/offers/domain/offer.h"
#include "features/offers/models/offer_linked_order.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace features::offers {

struct OfferDetailPreparedByLoadResult {
    bool loaded = true;
    QString name;
};

struct OfferDetailDiscountLoadResult {
    std::optional<DiscountRequest> pendingRequest;
    // Completed and rejected requests, newest answered first.
    QList<DiscountRequest> history;
    QList<auth::AppUser> users;
};

// The offer detail screen's reads. None of them catches anything: a failure leaves the screen's
// state as it was and goes to the error handler.
class OfferDetailPageLoader {
public:
    // None without a signed-in user.
    static QCoro::Task<std::optional<OfferDetailPreparedByLoadResult>> loadPreparedBy(Offer offer);
    static QCoro::Task<OfferDetailDiscountLoadResult> loadDiscountRequestState(QString offerId);
    // Every order made from the offer, through OfferDetailOrderLinks; empty while those are unset.
    static QCoro::Task<QList<OfferLinkedOrder>> loadLinkedOrders(QString offerId);
};

} // namespace features::offers
