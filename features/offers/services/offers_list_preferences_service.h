#pragma once

#include "features/features_namespace.h"
#include "features/offers/models/offer_list_period_filter.h"

#include <QCoroTask>

#include <optional>

namespace features::offers {

// The offers list's remembered period filter: one value per device, not per user or firm.
// Failures never reach the caller; they are written to the debug log and a failed load reads as
// nothing stored.
class OffersListPreferencesService {
public:
    static constexpr const char *kPeriodFilterKey = "offers_list_period_filter";

    static OffersListPreferencesService &instance();

    QCoro::Task<std::optional<OfferListPeriodFilter>> loadPeriodFilter();
    QCoro::Task<void> savePeriodFilter(OfferListPeriodFilter filter);

private:
    OffersListPreferencesService() = default;
};

} // namespace features::offers
