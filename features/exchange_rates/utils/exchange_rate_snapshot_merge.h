#pragma once

#include "features/exchange_rates/models/exchange_rate_snapshot.h"
#include "features/features_namespace.h"

#include <optional>

namespace features::exchange_rates {

// Each currency takes the higher of the two rates, a tie going to the central bank; the fetch
// time is the later of the two (the JSON service's on a tie). Either snapshot may be missing,
// never both: the other one is returned unchanged.
ExchangeRateSnapshot mergeExchangeRateSnapshots(const std::optional<ExchangeRateSnapshot> &frankfurter,
                                                const std::optional<ExchangeRateSnapshot> &tcmb);

} // namespace features::exchange_rates
