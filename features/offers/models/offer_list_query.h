#pragma once

#include "features/auth/domain/app_user.h"
#include "features/features_namespace.h"
#include "features/offers/domain/offer.h"
#include "features/offers/models/offer_list_period_filter.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace features::offers {

// What the offers list shows of the offers a viewer may see: those of a period, found by a
// search. The store answers it page by page and counts it; `admits` is the same question asked
// of one offer in memory.
struct OfferListQuery {
    OfferListPeriodFilter period = OfferListPeriodFilter::all;
    // The moment the period is measured from.
    QDateTime now;
    QString search;
    // Whether the search looks at who prepared the offer (a user is signed in), and the firm's
    // users whose names it looks at.
    bool includePreparedBy = false;
    QList<auth::AppUser> users;

    bool admits(const Offer &offer) const;
};

} // namespace features::offers
