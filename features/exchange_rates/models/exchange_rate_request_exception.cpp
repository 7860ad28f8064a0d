/*
 * Passes the text to std::runtime_error as UTF-8, which message() decodes again.
 */
#include "features/exchange_rates/models/exchange_rate_request_exception.h"

ExchangeRateRequestException::ExchangeRateRequestException(const QString &message)
    : std::runtime_error(message.toStdString())
{
}
