/*
 * Turns a rate source into its stored name and back. Reading compares the text with the names that
 * writing produces, so each name is spelled in one place only.
 */
#include "features/exchange_rates/models/exchange_rate_source_storage.h"
#include "features/features_namespace.h"

namespace features::exchange_rates {

QString ExchangeRateSourceStorage::toStorage(ExchangeRateSource source)
{
    switch (source) {
    case ExchangeRateSource::tcmb:
        return QStringLiteral("tcmb");
    case ExchangeRateSource::frankfurter:
        return QStringLiteral("frankfurter");
    case ExchangeRateSource::cache:
        return QStringLiteral("cache");
    }
    return {};
}

std::optional<ExchangeRateSource> ExchangeRateSourceStorage::fromStorage(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    // A new enumerator must join this list as well as the switch above, or its stored name reads
    // back as nothing.
    for (ExchangeRateSource source : {ExchangeRateSource::tcmb, ExchangeRateSource::frankfurter,
                                      ExchangeRateSource::cache}) {
        if (*text == toStorage(source))
            return source;
    }
    return std::nullopt;
}

} // namespace features::exchange_rates
