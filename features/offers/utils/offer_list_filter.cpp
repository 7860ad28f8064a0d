#include "features/offers/utils/offer_list_filter.h"
#include "features/features_namespace.h"

#include <QDate>
#include <QTime>

namespace features::offers {

namespace {

constexpr qint64 kWeekSeconds = 604'800;

QDateTime localMidnight(const QDate &day)
{
    return QDateTime(day, QTime(0, 0), Qt::LocalTime);
}

} // namespace

bool OfferListFilter::matches(OfferListPeriodFilter filter, const Offer &offer, const QSet<QString> &activeOrderOfferIds,
                              const QDateTime &now)
{
    const QDate day = offer.date.toLocalTime().date();
    const QDate today = now.toLocalTime().date();
    switch (filter) {
    case OfferListPeriodFilter::all:
        return true;
    case OfferListPeriodFilter::today:
        return day == today;
    case OfferListPeriodFilter::thisWeek: {
        // dayOfWeek() counts Monday 1 to Sunday 7.
        const QDateTime start = localMidnight(today.addDays(1 - today.dayOfWeek()));
        const QDateTime offerDay = localMidnight(day);
        return offerDay >= start && offerDay < start.addSecs(kWeekSeconds);
    }
    case OfferListPeriodFilter::thisMonth:
        return day.year() == today.year() && day.month() == today.month();
    case OfferListPeriodFilter::thisYear:
        return day.year() == today.year();
    case OfferListPeriodFilter::approved:
        return activeOrderOfferIds.contains(offer.id);
    }
    return true;
}

} // namespace features::offers
