/*
 * Sends one GET request and sorts its ending into a response or an exception. Timeout, oversize
 * and any other unfinished wait are told apart first, then a reply without an HTTP status is
 * refused. The status itself is not judged here: a 404 comes back as a normal response, and the
 * caller must check it.
 */
#include "features/exchange_rates/services/exchange_rate_http_client.h"
#include "features/features_namespace.h"

#include "core/utils/time_limited_reply.h"
#include "features/exchange_rates/exchange_rates_errors.h"

#include <QNetworkReply>
#include <QNetworkRequest>

namespace features::exchange_rates {

ExchangeRateHttpClient::ExchangeRateHttpClient(std::chrono::milliseconds limit, qint64 maxBodyBytes)
    : limit_(limit)
    , maxBodyBytes_(maxBodyBytes)
{
}

QCoro::Task<ExchangeRateHttpClient::Response> ExchangeRateHttpClient::get(QUrl url)
{
    QNetworkRequest request(url);
    const core::IdleNetworkAccess::Use network = network_.use();
    // The reply is held in this coroutine's frame, because raw is only borrowed from it and is
    // used again after the wait.
    const core::HeldNetworkReply reply(network.manager()->get(request));
    QNetworkReply *raw = reply.get();

    const core::TimeLimitedReply arrived = co_await core::TimeLimitedReply::await(raw, limit_, maxBodyBytes_);
    if (arrived.ending == core::TimeLimitedReply::Ending::timedOut)
        throw ExchangeRateRequestException(QStringLiteral("Request timed out: ") + url.toDisplayString());
    if (arrived.ending == core::TimeLimitedReply::Ending::oversized)
        throw ExchangeRateRequestException(QStringLiteral("Response too large: ") + url.toDisplayString());
    if (!arrived.isFinished())
        throw ExchangeRateRequestException(QStringLiteral("Request failed: ") + url.toDisplayString());

    // A reply can finish without any HTTP answer, as when the connection is refused; the missing
    // status attribute shows that.
    const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        throw ExchangeRateRequestException(QStringLiteral("Request failed: ") + raw->errorString());
    co_return Response{status.toInt(), arrived.body};
}

} // namespace features::exchange_rates
