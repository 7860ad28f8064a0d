#pragma once

#include "features/features_namespace.h"
#include "features/offers/models/offer.h"
#include "features/offers/models/offer_list_period_filter.h"

#include <QDateTime>
#include <QSet>
#include <QString>

namespace features::offers {

// The period test of the offers list. Calendar days, months and years are those of the device's
// local time zone; weeks start on Monday.
class OfferListFilter {
public:
    // `activeOrderOfferIds`: the offers that have an order that is not cancelled ("approved").
    static bool matches(OfferListPeriodFilter filter, const Offer &offer, const QSet<QString> &activeOrderOfferIds,
                        const QDateTime &now);
};

} // namespace features::offers
