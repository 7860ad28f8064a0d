#pragma once
#include "features/features_namespace.h"


namespace features::exchange_rates {

// Where a rate came from. Stored by its name ("tcmb", "frankfurter", "cache").
enum class ExchangeRateSource {
    tcmb,        // the central bank's daily XML rates file
    frankfurter, // the public JSON exchange-rate service, captioned as the fallback source
    cache,       // accepted when read back from the preferences; no fetch produces it
};

} // namespace features::exchange_rates
