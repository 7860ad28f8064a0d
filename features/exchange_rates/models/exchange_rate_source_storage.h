#pragma once

#include "features/exchange_rates/models/exchange_rate_source.h"
#include "features/features_namespace.h"

#include <QString>

#include <optional>

namespace features::exchange_rates {

// The stored names of the rate sources.
class ExchangeRateSourceStorage {
public:
    static QString toStorage(ExchangeRateSource source);
    // The source whose name equals `text` exactly; nothing for an absent, empty or unknown name.
    static std::optional<ExchangeRateSource> fromStorage(const std::optional<QString> &text);
};

} // namespace features::exchange_rates
