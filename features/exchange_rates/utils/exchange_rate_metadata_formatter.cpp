/*
 * Builds the translated "last updated" line and the caption naming a rate's source, taking the
 * wording from the label translations and the time text from the time formatter.
 */
#include "features/exchange_rates/utils/exchange_rate_metadata_formatter.h"

#include "core/localization/label_translation.h"
#include "features/exchange_rates/utils/exchange_rate_time_formatter.h"

namespace features::exchange_rates {

QString ExchangeRateMetadataFormatter::formatLastUpdatedLine(const std::optional<QDateTime> &time)
{
    // The label must contain "{time}"; a translation without it is shown as it stands, with no
    // time.
    return LabelTranslation::translate(QStringLiteral("exchange_rates_last_updated"))
        .replace(QStringLiteral("{time}"), ExchangeRateTimeFormatter::formatLastUpdated(time));
}

QString ExchangeRateMetadataFormatter::fieldSourceCaption(const std::optional<ExchangeRateSource> &source)
{
    if (!source)
        return {};
    switch (*source) {
    case ExchangeRateSource::tcmb:
        return LabelTranslation::translate(QStringLiteral("exchange_rates_source_tcmb"));
    case ExchangeRateSource::frankfurter:
        return LabelTranslation::translate(QStringLiteral("exchange_rates_source_fallback"));
    case ExchangeRateSource::cache:
        return {};
    }
    // Reached only by a value outside the listed sources, which gets no caption either.
    return {};
}

} // namespace features::exchange_rates
