/*
 * Builds a snapshot from two JSON requests, one per currency, that run side by side. Each request
 * goes through a wrapper that stores its exception next to the rate, so both are waited for before
 * either failure is raised. The request itself checks the status, then the shape of the JSON, and
 * leaves judging the rate value to the parser.
 */
#include "features/exchange_rates/services/frankfurter_exchange_rate_service.h"
#include "features/features_namespace.h"

#include "core/utils/installation_settings.h"
#include "core/utils/app_clock.h"
#include "core/utils/format_exception.h"
#include "features/exchange_rates/constants/exchange_rate_constants.h"
#include "features/exchange_rates/exchange_rates_errors.h"
#include "features/exchange_rates/utils/exchange_rate_parser.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QUrlQuery>

namespace features::exchange_rates {

FrankfurterExchangeRateService::FrankfurterExchangeRateService()
    : FrankfurterExchangeRateService(QUrl(QStringLiteral("https://%1/")
                                              .arg(core::InstallationSettings::current().exchangeRateApiHost)))
{
}

FrankfurterExchangeRateService::FrankfurterExchangeRateService(QUrl baseUrl)
    : baseUrl_(std::move(baseUrl))
    , client_(ExchangeRateConstants::kRequestLimit, ExchangeRateConstants::kMaxFrankfurterBodyBytes)
{
}

QCoro::Task<ExchangeRateSnapshot> FrankfurterExchangeRateService::fetchLatestRates()
{
    // Both requests are under way before either is awaited.
    auto usdRequest = fetchRateOutcome(QStringLiteral("USD"));
    // Each call starts its request at once; the tasks are kept in variables so that the waits
    // below only collect the results.
    auto eurRequest = fetchRateOutcome(QStringLiteral("EUR"));
    const RateOutcome usd = co_await usdRequest;
    const RateOutcome eur = co_await eurRequest;
    // Errors are raised only after both waits, so neither request is still running when this
    // coroutine ends. If both failed, the dollar's error is the one reported.
    if (usd.error)
        std::rethrow_exception(usd.error);
    if (eur.error)
        std::rethrow_exception(eur.error);

    ExchangeRateSnapshot snapshot;
    snapshot.usdRate = usd.rate;
    snapshot.eurRate = eur.rate;
    // One time serves both rates, taken after the later answer. The clock counts microseconds, so
    // 1,500,000 becomes 1,500 milliseconds.
    snapshot.fetchedAt = QDateTime::fromMSecsSinceEpoch(AppClock::instance().nowMicroseconds() / 1000,
                                                        Qt::UTC);
    snapshot.usdSource = ExchangeRateSource::frankfurter;
    snapshot.eurSource = ExchangeRateSource::frankfurter;
    co_return snapshot;
}

// The currency is taken by value because the coroutine outlives the caller's temporary string; a
// reference would dangle after the first suspension.
QCoro::Task<FrankfurterExchangeRateService::RateOutcome> FrankfurterExchangeRateService::fetchRateOutcome(
    QString currency)
{
    RateOutcome outcome;
    try {
        auto fetching = fetchRate(currency);
        outcome.rate = co_await fetching;
    } catch (...) {
        outcome.error = std::current_exception();
    }
    co_return outcome;
}

QCoro::Task<double> FrankfurterExchangeRateService::fetchRate(QString currency)
{
    // Resolving replaces whatever follows the last slash of the base path: a base ending in "/v1/"
    // gives "/v1/latest", but one ending in "/v1" gives "/latest". A base with a path therefore
    // needs its closing slash.
    QUrl url = baseUrl_.resolved(QUrl(ExchangeRateConstants::kFrankfurterLatestPath));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("from"), currency);
    query.addQueryItem(QStringLiteral("to"), QStringLiteral("TRY"));
    url.setQuery(query);

    auto request = client_.get(url);
    const ExchangeRateHttpClient::Response response = co_await request;
    // The client returns answers of any status, so an error page has to be stopped here before its
    // body is read as rates.
    if (response.status != 200)
        throw ExchangeRateRequestException(QStringLiteral("Frankfurter request failed with status ")
                                           + QString::number(response.status));
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(response.body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        throw FormatException(QStringLiteral("Frankfurter response is not a JSON object"));
    const QJsonValue rates = document.object().value(QLatin1String("rates"));
    // Missing or null rates pass this check: toObject() then gives an empty object, and the parser
    // receives an undefined value. Only another type, such as an array, is refused here.
    if (!rates.isUndefined() && !rates.isNull() && !rates.isObject())
        throw FormatException(QStringLiteral("Frankfurter rates is not a JSON object"));
    co_return ExchangeRateParser::parseFrankfurterRate(rates.toObject().value(QLatin1String("TRY")));
}

} // namespace features::exchange_rates
