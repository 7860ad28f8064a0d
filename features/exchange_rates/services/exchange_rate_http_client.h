#pragma once

#include "core/utils/idle_network_access.h"
#include "features/features_namespace.h"

#include <QByteArray>
#include <QCoroTask>
#include <QUrl>

#include <chrono>

namespace features::exchange_rates {

// One feed's HTTP client: plain GET requests with a time limit on the app clock and a cap on the
// size of the answer. Anything that is not a complete HTTP answer (no connection, time limit,
// oversized body) raises ExchangeRateRequestException; an answer with any status is returned.
class ExchangeRateHttpClient {
public:
    struct Response {
        int status = 0;
        QByteArray body;
    };

    ExchangeRateHttpClient(std::chrono::milliseconds limit, qint64 maxBodyBytes);

    QCoro::Task<Response> get(QUrl url);

private:
    // The feeds are read at start and then hours apart.
    core::IdleNetworkAccess network_;
    std::chrono::milliseconds limit_;
    qint64 maxBodyBytes_;
};

} // namespace features::exchange_rates
