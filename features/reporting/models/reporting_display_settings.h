#pragma once

#include "core/models/price_currency.h"
#include "features/features_namespace.h"

#include <QString>

namespace features::reporting {

// What the cards format with: the language's number style, the display currency and the rates
// that convert lira into it.
struct ReportingDisplaySettings {
    QString languageCode = QStringLiteral("tr");
    PriceCurrency currency = PriceCurrency::tl;
    double usdRate = 0;
    double eurRate = 0;
    bool operator==(const ReportingDisplaySettings &) const = default;
};

} // namespace features::reporting
