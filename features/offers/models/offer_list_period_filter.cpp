/*
 * Maps each period filter to its stored name and label key, and stored names back to filters. All
 * lookups scan one table, so a new enumerator needs a row there to be stored, labelled and listed
 * under its own name.
 */
#include "features/offers/models/offer_list_period_filter.h"
#include "features/features_namespace.h"

#include <QList>

namespace features::offers {

namespace {

struct FilterNames {
    OfferListPeriodFilter filter;
    // Written to storage as it stands: after a rename, values stored under the old name read back
    // as none.
    const char *storage;
    const char *label;
};

// In the enumeration's order, which is also the order the filter sheet lists them in.
constexpr FilterNames kFilterNames[] = {
    {OfferListPeriodFilter::all, "all", "offers_filter_all"},
    {OfferListPeriodFilter::today, "today", "offers_filter_today"},
    {OfferListPeriodFilter::thisWeek, "thisWeek", "offers_filter_this_week"},
    {OfferListPeriodFilter::thisMonth, "thisMonth", "offers_filter_this_month"},
    {OfferListPeriodFilter::thisYear, "thisYear", "offers_filter_this_year"},
    {OfferListPeriodFilter::approved, "approved", "offers_filter_approved"},
};

// A filter without a row falls back to the first one, so it would be stored and labelled as "all".
const FilterNames &namesOf(OfferListPeriodFilter filter)
{
    for (const FilterNames &names : kFilterNames) {
        if (names.filter == filter)
            return names;
    }
    return kFilterNames[0];
}

} // namespace

QString OfferListPeriodFilterStorage::storageValue(OfferListPeriodFilter filter)
{
    return QString::fromLatin1(namesOf(filter).storage);
}

std::optional<OfferListPeriodFilter> OfferListPeriodFilterStorage::fromStorageValue(const std::optional<QString> &value)
{
    if (!value || value->isEmpty())
        return std::nullopt;
    // Exact match only: a name in another letter case was never written by this program.
    for (const FilterNames &names : kFilterNames) {
        if (*value == QLatin1String(names.storage))
            return names.filter;
    }
    return std::nullopt;
}

const char *OfferListPeriodFilterStorage::labelKey(OfferListPeriodFilter filter)
{
    return namesOf(filter).label;
}

const QList<OfferListPeriodFilter> &OfferListPeriodFilterStorage::all()
{
    // Built from the table on the first call and kept until the program ends, so the returned
    // reference stays valid.
    static const QList<OfferListPeriodFilter> filters = [] {
        QList<OfferListPeriodFilter> list;
        for (const FilterNames &names : kFilterNames)
            list.append(names.filter);
        return list;
    }();
    return filters;
}

} // namespace features::offers
