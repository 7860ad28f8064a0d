/*
 * Asks both feeds for rates and merges what arrives into one snapshot. Each feed runs behind a
 * wrapper that turns its exception into an empty optional, so one failing feed cannot end the
 * fetch of the other. An exception leaves the fetch for lack of rates only when both optionals are
 * empty.
 */
#include "features/exchange_rates/repositories/exchange_rate_repository.h"
#include "features/features_namespace.h"

#include "features/exchange_rates/constants/exchange_rate_constants.h"
#include "features/exchange_rates/exchange_rates_errors.h"
#include "features/exchange_rates/utils/exchange_rate_snapshot_merge.h"

namespace features::exchange_rates {

ExchangeRateRepository::ExchangeRateRepository() = default;

ExchangeRateRepository::ExchangeRateRepository(QUrl tcmbBaseUrl, QUrl frankfurterBaseUrl)
    : tcmb_(std::move(tcmbBaseUrl))
    , frankfurter_(std::move(frankfurterBaseUrl))
{
}

QCoro::Task<ExchangeRateSnapshot> ExchangeRateRepository::fetchLatestRates()
{
    // A QCoro task starts running when it is called, so both feeds are under way before the first
    // wait; awaiting each call in place would add their waiting times together.
    auto tcmbFetch = fetchTcmbSafely();
    auto frankfurterFetch = fetchFrankfurterSafely();
    const std::optional<ExchangeRateSnapshot> tcmb = co_await tcmbFetch;
    const std::optional<ExchangeRateSnapshot> frankfurter = co_await frankfurterFetch;
    if (!tcmb && !frankfurter)
        throw ExchangeRateRequestException(ExchangeRateConstants::kAllSourcesFailedMessage);
    // Both arguments have the same type, so swapping them would compile unnoticed: Frankfurter
    // goes first, the central bank second.
    co_return mergeExchangeRateSnapshots(frankfurter, tcmb);
}

// A feed's failure message goes nowhere: the other feed may still deliver, and when neither
// does the caller learns that from the one combined failure.
QCoro::Task<std::optional<ExchangeRateSnapshot>> ExchangeRateRepository::fetchTcmbSafely()
{
    std::optional<ExchangeRateSnapshot> snapshot;
    try {
        auto fetch = tcmb_.fetchForexSellingRates();
        snapshot = co_await fetch;
    } catch (...) {
        snapshot.reset();
    }
    co_return snapshot;
}

QCoro::Task<std::optional<ExchangeRateSnapshot>> ExchangeRateRepository::fetchFrankfurterSafely()
{
    std::optional<ExchangeRateSnapshot> snapshot;
    try {
        auto fetch = frankfurter_.fetchLatestRates();
        snapshot = co_await fetch;
    } catch (...) {
        snapshot.reset();
    }
    co_return snapshot;
}

} // namespace features::exchange_rates
