/*
 * Combines the snapshots of two rate services into one, choosing the rate and its source
 * separately for each currency.
 */
#include "features/exchange_rates/utils/exchange_rate_snapshot_merge.h"
#include "features/features_namespace.h"

#include "core/utils/invalid_argument_error.h"

namespace features::exchange_rates {

ExchangeRateSnapshot mergeExchangeRateSnapshots(const std::optional<ExchangeRateSnapshot> &frankfurter,
                                                const std::optional<ExchangeRateSnapshot> &tcmb)
{
    if (!frankfurter && !tcmb)
        throw InvalidArgumentError(QStringLiteral("snapshots"), QStringLiteral("at least one snapshot is required"));
    // A lone snapshot passes through whole, keeping the sources it already carries.
    if (!frankfurter)
        return *tcmb;
    if (!tcmb)
        return *frankfurter;

    // With 41.2 and 48.0 from the bank against 41.0 and 48.3, the result is 41.2 marked tcmb and
    // 48.3 marked frankfurter.
    ExchangeRateSnapshot merged;
    if (tcmb->usdRate >= frankfurter->usdRate) {
        merged.usdRate = tcmb->usdRate;
        merged.usdSource = ExchangeRateSource::tcmb;
    } else {
        merged.usdRate = frankfurter->usdRate;
        merged.usdSource = ExchangeRateSource::frankfurter;
    }
    if (tcmb->eurRate >= frankfurter->eurRate) {
        merged.eurRate = tcmb->eurRate;
        merged.eurSource = ExchangeRateSource::tcmb;
    } else {
        merged.eurRate = frankfurter->eurRate;
        merged.eurSource = ExchangeRateSource::frankfurter;
    }
    // Chosen independently of the rates, so the time may come from a snapshot that supplied
    // neither of them.
    merged.fetchedAt = tcmb->fetchedAt > frankfurter->fetchedAt ? tcmb->fetchedAt : frankfurter->fetchedAt;
    return merged;
}

} // namespace features::exchange_rates
