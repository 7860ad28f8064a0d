#pragma once

#include "core/models/price_currency.h"
#include "features/features_namespace.h"

#include <QString>

#include <optional>

namespace features::reporting {

struct ReportingSummary;

// The texts of the report's figures in the number style of a language: "." groups and ","
// decimals in Turkish and German, the reverse otherwise. A figure that is missing, or an amount
// whose rate is unusable, shows "—".
class ReportingDisplayFormatter {
public:
    static const QString kNone;

    // Two decimals and the code: "1.234.567,89 TL", "1,234,567.89 USD".
    static QString currencyAmount(std::optional<double> amount, const QString &languageCode, PriceCurrency currency);
    // A lira amount shown in the display currency at the given rates.
    static QString convertedAmount(PriceCurrency currency, const QString &languageCode,
                                   std::optional<double> amountTry, double eurRate, double usdRate);
    // One decimal and " m³".
    static QString volume(std::optional<double> value, const QString &languageCode);
    // One decimal as the language writes a percentage: "%33,3", "33,3 %", "33.3%".
    static QString marginPercent(std::optional<double> value, const QString &languageCode);
    // "Label (12,5 %)", or the label alone without a share.
    static QString labelWithShare(const QString &label, const QString &languageCode, std::optional<double> share);
    // Converted offers as a percentage of the period's offers; "—" without offers. The count is
    // the stored one, so a rollup that counts more conversions than offers shows above 100 %.
    static QString conversionRate(qint64 converted, qint64 offers, const QString &languageCode);
    static QString conversionRate(const ReportingSummary &summary, const QString &languageCode);
    // "2 / 3 (66,7 %)".
    static QString conversionSummary(qint64 converted, qint64 offers, const QString &languageCode);
    static QString conversionSummary(const ReportingSummary &summary, const QString &languageCode);
    // A whole number in the language's grouping.
    static QString count(double value, const QString &languageCode);

    static QString currencyCode(PriceCurrency currency);
};

} // namespace features::reporting
