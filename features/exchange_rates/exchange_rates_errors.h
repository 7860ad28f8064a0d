#pragma once

#include "features/features_namespace.h"

#include <QString>

#include <stdexcept>

namespace features::exchange_rates {

// The exchange-rate feature's failures.

// A feed could not deliver: no answer in time, a transport error, a status other than 200, an
// answer too large to be a rates file, or both feeds at once. The text says which; to the user it
// is the rates that could not be updated (a refresh itself only reports that it failed).
class ExchangeRateRequestException : public std::runtime_error {
public:
    static constexpr const char *kTranslationKey = "exchange_rates_fetch_failed";

    explicit ExchangeRateRequestException(const QString &message)
        : std::runtime_error(message.toStdString())
    {
    }

    QString message() const { return QString::fromUtf8(what()); }
};

} // namespace features::exchange_rates
