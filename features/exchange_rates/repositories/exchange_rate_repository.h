#pragma once

#include "features/exchange_rates/models/exchange_rate_snapshot.h"
#include "features/exchange_rates/services/frankfurter_exchange_rate_service.h"
#include "features/exchange_rates/services/tcmb_exchange_rate_service.h"
#include "features/features_namespace.h"

#include <QCoroTask>

#include <optional>

namespace features::exchange_rates {

// The two feeds behind one call: both are asked at once, a feed that fails only drops out, and
// the answers are merged.
class ExchangeRateRepository {
public:
    // Both feeds on the hosts of the deployment settings.
    ExchangeRateRepository();
    // Both feeds under base addresses of the caller's choice (loopback servers in tests).
    ExchangeRateRepository(QUrl tcmbBaseUrl, QUrl frankfurterBaseUrl);

    // Raises ExchangeRateRequestException "All exchange rate sources failed" when neither feed
    // delivered.
    QCoro::Task<ExchangeRateSnapshot> fetchLatestRates();

private:
    QCoro::Task<std::optional<ExchangeRateSnapshot>> fetchTcmbSafely();
    QCoro::Task<std::optional<ExchangeRateSnapshot>> fetchFrankfurterSafely();

    TcmbExchangeRateService tcmb_;
    FrankfurterExchangeRateService frankfurter_;
};

} // namespace features::exchange_rates
