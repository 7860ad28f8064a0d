/*
 * Keeps the time of the last fetch and the source of each rate in the local preferences. The time
 * is stored as milliseconds since the epoch and rebuilt as UTC, the sources by name. A write
 * replaces the per-currency entries and drops the older shared one, which reads use as a fallback.
 */
#include "features/exchange_rates/services/exchange_rate_cache_service.h"
#include "features/features_namespace.h"

#include "core/stores/local_preferences.h"
#include "features/exchange_rates/constants/exchange_rate_constants.h"
#include "features/exchange_rates/models/exchange_rate_source_storage.h"

#include <QTimeZone>

namespace features::exchange_rates {

using namespace ExchangeRateConstants;

std::optional<QDateTime> ExchangeRateCacheService::readLastFetchedAt() const
{
    const std::optional<qint64> millis = LocalPreferences::instance().getInt(kLastFetchedAtKey);
    if (!millis)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(*millis, Qt::UTC);
}

std::optional<ExchangeRateSource> ExchangeRateCacheService::readLastUsdSource() const
{
    return readSource(kLastUsdSourceKey);
}

std::optional<ExchangeRateSource> ExchangeRateCacheService::readLastEurSource() const
{
    return readSource(kLastEurSourceKey);
}

// The two sources share a type and the euro comes first, so a swapped call would compile and
// mislabel both rates.
void ExchangeRateCacheService::writeMetadata(ExchangeRateSource eurSource, const QDateTime &fetchedAt,
                                             ExchangeRateSource usdSource) const
{
    auto &prefs = LocalPreferences::instance();
    prefs.setValues({
        {kLastFetchedAtKey, QJsonValue(fetchedAt.toMSecsSinceEpoch())},
        {kLastUsdSourceKey, QJsonValue(ExchangeRateSourceStorage::toStorage(usdSource))},
        {kLastEurSourceKey, QJsonValue(ExchangeRateSourceStorage::toStorage(eurSource))},
    });
    // Left in place, the old entry could still answer for a currency whose own entry is absent or
    // unreadable.
    prefs.remove(kLegacyLastSourceKey);
}

std::optional<ExchangeRateSource> ExchangeRateCacheService::readSource(const QString &key)
{
    const auto &prefs = LocalPreferences::instance();
    // An unknown name falls through just as a missing one does, so the shared entry can stand in
    // for either.
    if (const auto source = ExchangeRateSourceStorage::fromStorage(prefs.getString(key)))
        return source;
    return ExchangeRateSourceStorage::fromStorage(prefs.getString(kLegacyLastSourceKey));
}

} // namespace features::exchange_rates
