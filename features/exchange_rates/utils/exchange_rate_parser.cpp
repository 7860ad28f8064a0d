/*
 * Converts one rate from the bank's text or from a JSON value into a double, passing both through
 * the same usability test. A refused value is quoted in the exception's message.
 */
#include "features/exchange_rates/utils/exchange_rate_parser.h"
#include "features/features_namespace.h"

#include "core/utils/format_exception.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace features::exchange_rates {

namespace {

bool isUsableRate(double value)
{
    // Infinity would pass the second test alone; zero and negative numbers fail it.
    return std::isfinite(value) && value > 0;
}

// Used only to word the error message. QJsonDocument holds just arrays and objects, so the scalar
// types are written out by hand.
QString jsonText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double:
        // Seventeen significant digits identify a double exactly, so 0.1 is shown as
        // 0.10000000000000001.
        return QString::number(value.toDouble(), 'g', 17);
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    }
    return {};
}

} // namespace

double ExchangeRateParser::parseTcmbForexSelling(const QString &text)
{
    QString normalized = text.trimmed();
    // "41,2530" becomes "41.2530" and is read as 41.253, while "1.234,56" becomes "1.234.56" and
    // is refused.
    normalized.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = normalized.toDouble(&ok);
    if (!ok || !isUsableRate(value))
        throw FormatException(QStringLiteral("Invalid TCMB forex selling value: ") + text);
    return value;
}

double ExchangeRateParser::parseFrankfurterRate(const QJsonValue &value)
{
    // Only a JSON number is accepted: the string "41.25" is refused rather than converted, and so
    // is an absent value.
    if (!value.isDouble() || !isUsableRate(value.toDouble()))
        throw FormatException(QStringLiteral("Invalid Frankfurter rate value: ") + jsonText(value));
    return value.toDouble();
}

} // namespace features::exchange_rates
