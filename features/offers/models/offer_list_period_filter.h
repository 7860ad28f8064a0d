#pragma once

#include "features/features_namespace.h"

#include <QList>
#include <QString>

#include <optional>

namespace features::offers {

// The offers list's period choice, stored by name.
enum class OfferListPeriodFilter { all, today, thisWeek, thisMonth, thisYear, approved };

class OfferListPeriodFilterStorage {
public:
    static QString storageValue(OfferListPeriodFilter filter);
    // The filter whose name equals `value` exactly; none for an absent, empty or unknown text.
    static std::optional<OfferListPeriodFilter> fromStorageValue(const std::optional<QString> &value);
    // "offers_filter_all", "offers_filter_today", ...
    static const char *labelKey(OfferListPeriodFilter filter);
    static const QList<OfferListPeriodFilter> &all();
};

} // namespace features::offers
