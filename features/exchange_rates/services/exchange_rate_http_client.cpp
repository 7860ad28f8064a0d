#include "features/exchange_rates/services/exchange_rate_http_client.h"
#include "features/features_namespace.h"

#include "core/utils/app_clock.h"
#include "core/utils/completer.h"
#include "features/exchange_rates/exchange_rates_errors.h"

#include <QNetworkReply>
#include <QNetworkRequest>

#include <memory>

namespace features::exchange_rates {

namespace {

// Outcome of the race between the answer and the time limit.
enum class Arrival { answered, timedOut };

QCoro::Task<void> expireAfter(std::chrono::milliseconds limit, Completer<Arrival> arrival)
{
    co_await AppClock::instance().delay(limit);
    arrival.complete(Arrival::timedOut);
}

struct ReplyDeleter {
    void operator()(QNetworkReply *reply) const
    {
        reply->disconnect();
        if (reply->isRunning())
            reply->abort();
        reply->deleteLater();
    }
};

} // namespace

ExchangeRateHttpClient::ExchangeRateHttpClient(std::chrono::milliseconds limit, qint64 maxBodyBytes)
    : limit_(limit)
    , maxBodyBytes_(maxBodyBytes)
{
}

QCoro::Task<ExchangeRateHttpClient::Response> ExchangeRateHttpClient::get(QUrl url)
{
    QNetworkRequest request(url);
    const core::IdleNetworkAccess::Use network = network_.use();
    std::unique_ptr<QNetworkReply, ReplyDeleter> reply(network.manager()->get(request));
    QNetworkReply *raw = reply.get();

    auto body = std::make_shared<QByteArray>();
    auto oversized = std::make_shared<bool>(false);
    const qint64 cap = maxBodyBytes_;
    Completer<Arrival> arrival;

    // The body is collected as it arrives so that an answer past the cap is cut off there,
    // whatever its headers claim.
    QObject::connect(raw, &QNetworkReply::readyRead, raw, [raw, body, oversized, cap] {
        body->append(raw->readAll());
        if (body->size() > cap && !*oversized) {
            *oversized = true;
            raw->abort();
        }
    });
    QObject::connect(raw, &QNetworkReply::finished, raw, [arrival]() mutable {
        arrival.complete(Arrival::answered);
    });
    if (raw->isFinished())
        arrival.complete(Arrival::answered);
    else
        expireAfter(limit_, arrival);

    const Arrival outcome = co_await arrival;
    if (outcome == Arrival::timedOut)
        throw ExchangeRateRequestException(QStringLiteral("Request timed out: ") + url.toDisplayString());
    if (*oversized)
        throw ExchangeRateRequestException(QStringLiteral("Response too large: ") + url.toDisplayString());

    const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        throw ExchangeRateRequestException(QStringLiteral("Request failed: ") + raw->errorString());
    if (raw->bytesAvailable() > 0) {
        body->append(raw->readAll());
        if (body->size() > cap)
            throw ExchangeRateRequestException(QStringLiteral("Response too large: ") + url.toDisplayString());
    }
    co_return Response{status.toInt(), *body};
}

} // namespace features::exchange_rates
