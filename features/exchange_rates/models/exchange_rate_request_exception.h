#pragma once

#include <QString>

#include <stdexcept>

// A feed could not deliver: no answer in time, a transport error, a status other than 200, an
// answer too large to be a rates file, or both feeds at once.
class ExchangeRateRequestException : public std::runtime_error {
public:
    explicit ExchangeRateRequestException(const QString &message);

    QString message() const { return QString::fromUtf8(what()); }
};
