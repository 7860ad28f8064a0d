#pragma once

#include "features/exchange_rates/models/exchange_rate_source.h"
#include "features/features_namespace.h"

#include <QDateTime>

#include <optional>

namespace features::exchange_rates {

// When the rates were last fetched and where each came from, kept in the local preferences so
// the last-updated captions are right from the first screen on. The rates themselves live in the
// settings store and the organisation settings.
class ExchangeRateCacheService {
public:
    std::optional<QDateTime> readLastFetchedAt() const;
    std::optional<ExchangeRateSource> readLastUsdSource() const;
    std::optional<ExchangeRateSource> readLastEurSource() const;

    // One write for the three entries; the older single-source entry is removed after it.
    void writeMetadata(ExchangeRateSource eurSource, const QDateTime &fetchedAt,
                       ExchangeRateSource usdSource) const;

private:
    static std::optional<ExchangeRateSource> readSource(const QString &key);
};

} // namespace features::exchange_rates
