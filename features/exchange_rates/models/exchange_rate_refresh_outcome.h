#pragma once
#include "features/features_namespace.h"


namespace features::exchange_rates {

// How a refresh of the rates ended.
enum class ExchangeRateRefreshOutcome {
    refreshed, // new rates were fetched and applied
    busy,      // another refresh was running; this one did nothing
    offline,   // no internet: no request was made
    failed,    // every feed failed, or applying the rates failed
};

} // namespace features::exchange_rates
