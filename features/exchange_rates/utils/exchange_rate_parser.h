#pragma once

#include "features/features_namespace.h"

#include <QJsonValue>
#include <QString>

namespace features::exchange_rates {

// Reads one rate out of each feed's text. Both refuse anything that is not a positive, finite
// number with FormatException.
class ExchangeRateParser {
public:
    // The central bank writes its rates with a decimal comma or point, sometimes padded.
    static double parseTcmbForexSelling(const QString &text);
    // The value of "TRY" in the JSON service's "rates" (undefined or null when it was absent).
    static double parseFrankfurterRate(const QJsonValue &value);
};

} // namespace features::exchange_rates
