/*
 * Tests offers against a list period, and gives the same period as a range of instants for a store
 * to read by. matches and dateRange must agree, so a change to a period in one has to be made in
 * the other. Both take the current time as an argument and convert it to local time before they
 * derive a calendar day.
 */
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
        // Both sides are local midnights, so the time of day of the offer plays no part.
        return offerDay >= start && offerDay < start.addSecs(kWeekSeconds);
    }
    case OfferListPeriodFilter::thisMonth:
        return day.year() == today.year() && day.month() == today.month();
    case OfferListPeriodFilter::thisYear:
        return day.year() == today.year();
    case OfferListPeriodFilter::approved:
        return activeOrderOfferIds.contains(offer.id);
    }
    // A value that no case names lets every offer through, as `all` does; dateRange likewise gives
    // no range for it.
    return true;
}

std::optional<OfferListFilter::Range> OfferListFilter::dateRange(OfferListPeriodFilter filter, const QDateTime &now)
{
    const QDate today = now.toLocalTime().date();
    switch (filter) {
    case OfferListPeriodFilter::all:
    case OfferListPeriodFilter::approved:
        return std::nullopt;
    case OfferListPeriodFilter::today:
        // The end is the next calendar day's midnight, not 24 hours later, so it also holds on
        // days when the clocks change.
        return Range{localMidnight(today), localMidnight(today.addDays(1))};
    case OfferListPeriodFilter::thisWeek: {
        const QDateTime start = localMidnight(today.addDays(1 - today.dayOfWeek()));
        // An offer's day (its local midnight) lies before start + one week of seconds exactly when
        // the offer lies before the first midnight at or after that instant.
        const QDateTime bound = start.addSecs(kWeekSeconds);
        // Usually bound is itself a midnight and is kept. If the clocks went back an hour during
        // the week, it falls on Sunday at 23:00; that day's midnight lies before it, so until
        // moves on to Monday's.
        QDateTime until = localMidnight(bound.toLocalTime().date());
        if (until < bound)
            until = localMidnight(bound.toLocalTime().date().addDays(1));
        return Range{start, until};
    }
    case OfferListPeriodFilter::thisMonth: {
        // Counting from the first of the month keeps addMonths from clamping to a shorter month,
        // and December rolls over to 1 January.
        const QDate first(today.year(), today.month(), 1);
        return Range{localMidnight(first), localMidnight(first.addMonths(1))};
    }
    case OfferListPeriodFilter::thisYear: {
        const QDate first(today.year(), 1, 1);
        return Range{localMidnight(first), localMidnight(first.addYears(1))};
    }
    }
    return std::nullopt;
}

} // namespace features::offers
