#pragma once

#include "features/exchange_rates/models/exchange_rate_snapshot.h"
#include "features/exchange_rates/services/exchange_rate_http_client.h"
#include "features/features_namespace.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>

namespace features::exchange_rates {

// The public JSON exchange-rate service: one request for the dollar and one for the euro, both
// in lira.
class FrankfurterExchangeRateService {
public:
    // The service on the host of the deployment settings, over HTTPS.
    FrankfurterExchangeRateService();
    // The service under `baseUrl` (a loopback server in tests).
    explicit FrankfurterExchangeRateService(QUrl baseUrl);

    // Both requests run together; the feed fails when either of them fails.
    QCoro::Task<ExchangeRateSnapshot> fetchLatestRates();

private:
    struct RateOutcome {
        double rate = 0;
        std::exception_ptr error;
    };
    QCoro::Task<RateOutcome> fetchRateOutcome(QString currency);
    QCoro::Task<double> fetchRate(QString currency);

    QUrl baseUrl_;
    ExchangeRateHttpClient client_;
};

} // namespace features::exchange_rates
