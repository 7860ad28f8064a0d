#pragma once

#include "features/exchange_rates/models/exchange_rate_source.h"
#include "features/features_namespace.h"

#include <QDateTime>

namespace features::exchange_rates {

// The result of one fetch: lira for one dollar and one euro, when the answer was read and where
// each rate came from.
struct ExchangeRateSnapshot {
    double usdRate = 0;
    double eurRate = 0;
    QDateTime fetchedAt; // UTC
    ExchangeRateSource usdSource = ExchangeRateSource::tcmb;
    ExchangeRateSource eurSource = ExchangeRateSource::tcmb;

    friend bool operator==(const ExchangeRateSnapshot &, const ExchangeRateSnapshot &) = default;
};

} // namespace features::exchange_rates
