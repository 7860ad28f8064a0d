#pragma once

#include "features/features_namespace.h"
#include "features/offers/domain/offer.h"
#include "features/offers/models/offer_list_period_filter.h"

#include <QDateTime>
#include <QSet>
#include <QString>

#include <optional>

namespace features::offers {

// The period test of the offers list. Calendar days, months and years are those of the device's
// local time zone; weeks start on Monday.
class OfferListFilter {
public:
    // `activeOrderOfferIds`: the offers that have an order that is not cancelled ("approved").
    static bool matches(OfferListPeriodFilter filter, const Offer &offer, const QSet<QString> &activeOrderOfferIds,
                        const QDateTime &now);
    // The instants [from, until) a period holds as `matches` tells it, so that a store can read it
    // as a range of dates; none for `all` and `approved`, which are no period.
    struct Range {
        QDateTime from;
        QDateTime until;
    };
    static std::optional<Range> dateRange(OfferListPeriodFilter filter, const QDateTime &now);
};

} // namespace features::offers
