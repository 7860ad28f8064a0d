#pragma once

#include "features/exchange_rates/models/exchange_rate_snapshot.h"
#include "features/exchange_rates/services/exchange_rate_http_client.h"
#include "features/features_namespace.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDeadlineTimer>
#include <QString>
#include <QUrl>

#include <exception>
#include <optional>

namespace features::exchange_rates {

// The central bank's daily rates file: the forex selling rates of the dollar and the euro.
class TcmbExchangeRateService {
public:
    // The file on the host of the deployment settings, over HTTPS.
    TcmbExchangeRateService();
    // The file under `baseUrl` (a loopback server in tests).
    explicit TcmbExchangeRateService(QUrl baseUrl);

    // Raises on any failure: no answer within 10 seconds, a status other than 200, a body that
    // is not well-formed XML, a missing or unusable rate.
    QCoro::Task<ExchangeRateSnapshot> fetchForexSellingRates();

private:
    struct ForexSelling {
        std::optional<QString> usd;
        std::optional<QString> eur;
    };
    struct Reading {
        ForexSelling selling;
        std::exception_ptr failure;
    };
    // The "ForexSelling" text of the first "Currency" element of each code, in one pass; gives up
    // with FormatException once `deadline` has passed.
    static ForexSelling readForexSelling(const QByteArray &xml, QDeadlineTimer deadline);
    // `readForexSelling` on a worker thread, its failure carried back as a value.
    static QCoro::Task<Reading> readOffTheUiThread(QByteArray xml);
    static double requireRate(const std::optional<QString> &text, const QString &code);

    QUrl baseUrl_;
    ExchangeRateHttpClient client_;
};

} // namespace features::exchange_rates
