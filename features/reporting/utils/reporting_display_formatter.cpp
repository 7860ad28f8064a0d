/*
 * Builds the texts for amounts, volumes, percentages and counts, leaving digit grouping and
 * decimal signs to LocaleNumberHelper. A missing value stays empty until the last step, where it
 * becomes kNone without a unit or currency code. The percentage texts all end in marginPercent,
 * and the overloads taking a summary only pick its two counts and pass them on. Nothing is kept
 * between calls.
 */
#include "features/reporting/utils/reporting_display_formatter.h"

#include "core/utils/locale_number_helper.h"
#include "features/features_namespace.h"
#include "features/reporting/domain/reporting_summary.h"
#include "features/reporting/utils/reporting_currency_converter.h"

namespace features::reporting {

const QString ReportingDisplayFormatter::kNone = QStringLiteral("—");

QString ReportingDisplayFormatter::currencyCode(PriceCurrency currency)
{
    switch (currency) {
    case PriceCurrency::usd: return QStringLiteral("USD");
    case PriceCurrency::eur: return QStringLiteral("EUR");
    case PriceCurrency::tl: return QStringLiteral("TL");
    }
    return QStringLiteral("TL");
}

QString ReportingDisplayFormatter::currencyAmount(std::optional<double> amount, const QString &languageCode,
                                                  PriceCurrency currency)
{
    if (!amount)
        return kNone;
    // Only the number follows the language; the code comes after it in every language.
    return LocaleNumberHelper::format(languageCode, *amount, 2) + QLatin1Char(' ') + currencyCode(currency);
}

QString ReportingDisplayFormatter::convertedAmount(PriceCurrency currency, const QString &languageCode,
                                                   std::optional<double> amountTry, double eurRate, double usdRate)
{
    // The same currency goes to both calls, so the code after the number matches the rate used. An
    // unusable rate arrives in currencyAmount as an empty amount, which gives "—" alone and not "—
    // USD".
    return currencyAmount(ReportingCurrencyConverter::convertTryAmount(amountTry, currency, eurRate, usdRate),
                          languageCode, currency);
}

QString ReportingDisplayFormatter::volume(std::optional<double> value, const QString &languageCode)
{
    if (!value)
        return kNone;
    return LocaleNumberHelper::format(languageCode, *value, 1) + QStringLiteral(" m³");
}

QString ReportingDisplayFormatter::marginPercent(std::optional<double> value, const QString &languageCode)
{
    if (!value)
        return kNone;
    // The value is already a percentage, not a fraction: 12.5 means 12.5 %, while 0.125 would show
    // as 0.1 %.
    return LocaleNumberHelper::formatPercentage(LocaleNumberHelper::format(languageCode, *value, 1), languageCode);
}

QString ReportingDisplayFormatter::labelWithShare(const QString &label, const QString &languageCode,
                                                  std::optional<double> share)
{
    // A share of zero is still a value and is shown in brackets; only an empty one leaves the
    // label alone.
    if (!share)
        return label;
    return label + QStringLiteral(" (") + marginPercent(share, languageCode) + QLatin1Char(')');
}

QString ReportingDisplayFormatter::conversionRate(qint64 converted, qint64 offers, const QString &languageCode)
{
    // Also keeps the division below from a zero divisor.
    if (offers <= 0)
        return kNone;
    // The casts come before the division because whole numbers would give 2 / 3 = 0. As doubles
    // they give 66.67, shown with one decimal as 66.7.
    return marginPercent(double(converted) / double(offers) * 100.0, languageCode);
}

QString ReportingDisplayFormatter::conversionSummary(qint64 converted, qint64 offers, const QString &languageCode)
{
    // Without offers only the bracketed part becomes a dash: "0 / 0 (—)".
    return count(converted, languageCode) + QStringLiteral(" / ") + count(offers, languageCode) + QStringLiteral(" (")
         + conversionRate(converted, offers, languageCode) + QLatin1Char(')');
}

QString ReportingDisplayFormatter::conversionRate(const ReportingSummary &summary, const QString &languageCode)
{
    return conversionRate(summary.offersConverted, summary.offers.count, languageCode);
}

QString ReportingDisplayFormatter::conversionSummary(const ReportingSummary &summary, const QString &languageCode)
{
    return conversionSummary(summary.offersConverted, summary.offers.count, languageCode);
}

QString ReportingDisplayFormatter::count(double value, const QString &languageCode)
{
    // Takes a double, so the qint64 counts above are converted on the way in; they stay exact up
    // to 2^53.
    return LocaleNumberHelper::format(languageCode, value, 0);
}

} // namespace features::reporting
