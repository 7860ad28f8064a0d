#pragma once

#include "features/exchange_rates/models/exchange_rate_source.h"
#include "features/features_namespace.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace features::exchange_rates {

// The texts under the rate editors of the settings screens.
class ExchangeRateMetadataFormatter {
public:
    // "Last updated: 05.03.2026 09:07", or with "-" before the first fetch.
    static QString formatLastUpdatedLine(const std::optional<QDateTime> &time);
    // Where a rate came from; empty for a cached rate or an unknown source, which get no caption.
    static QString fieldSourceCaption(const std::optional<ExchangeRateSource> &source);
};

} // namespace features::exchange_rates
