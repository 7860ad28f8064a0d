/*
 * Reads typed values out of one JSON object by key. The required reads of texts, flags and numbers
 * call their optional twin and turn an empty result into a failure, so the check of the value's
 * kind sits in one place. Those optional reads ask isAbsent first, then check the kind and throw
 * through failType. The list reads and optionalDate are lenient instead: a value of another kind
 * gives an empty result. The object is held by reference, so it must outlive the reader.
 */
#include "features/orders/domain/order_json_reader.h"
#include "features/features_namespace.h"

#include "core/utils/format_exception.h"
#include "features/orders/domain/order_date_text.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>
#include <utility>

namespace features::orders {

OrderJsonReader::OrderJsonReader(const QJsonObject &json, QString recordName)
    : json_(json)
    , recordName_(std::move(recordName))
{
}

bool OrderJsonReader::isAbsent(const QString &key) const
{
    // A missing key comes back as Undefined, so this one lookup covers both a missing key and a
    // stored null.
    const QJsonValue value = json_.value(key);
    return value.isUndefined() || value.isNull();
}

void OrderJsonReader::failType(const QString &key, const char *expected) const
{
    // The three texts go in through one arg call, so a percent mark inside a key is not taken for
    // a placeholder. With the record name Order and the key id, a failed text read says: Order
    // field "id" must be text.
    throw core::FormatException(
        QStringLiteral("%1 field \"%2\" must be %3").arg(recordName_, key, QLatin1String(expected)));
}

std::optional<qint64> OrderJsonReader::wholeValue(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    // Qt keeps whole JSON numbers as 64-bit integers, so these come back exact, even above 2^53.
    // Numbers held as reals go on to wholeReal, where 3.0 gives 3 and 3.5 gives none.
    if (value.toVariant().typeId() == QMetaType::LongLong)
        return value.toInteger();
    return wholeReal(value.toDouble());
}

std::optional<qint64> OrderJsonReader::wholeReal(double number)
{
    // Beyond 2^53 a real no longer tells whole numbers apart; no count or number gets there.
    if (!std::isfinite(number) || std::trunc(number) != number || std::fabs(number) > 9007199254740992.0)
        return std::nullopt;
    return qint64(number);
}

QString OrderJsonReader::textForm(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double:
        // A whole number keeps all its digits this way; the real form below has six significant
        // digits and would turn 12345678 into 1.23457e+07.
        if (const auto whole = OrderJsonReader::wholeValue(value))
            return QString::number(*whole);
        return QString::number(value.toDouble());
    case QJsonValue::Array:
        // Texts inside a nested list or map keep their JSON quotes; only a text that is itself the
        // element is written without them.
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("null");
}

QString OrderJsonReader::requiredText(const QString &key) const
{
    const std::optional<QString> value = optionalText(key);
    // failType does not return, so the value is certain to be there when it is read below.
    if (!value)
        failType(key, "text");
    return *value;
}

std::optional<QString> OrderJsonReader::optionalText(const QString &key) const
{
    if (isAbsent(key))
        return std::nullopt;
    const QJsonValue value = json_.value(key);
    if (!value.isString())
        failType(key, "text");
    return value.toString();
}

bool OrderJsonReader::requiredFlag(const QString &key) const
{
    const std::optional<bool> value = optionalFlag(key);
    if (!value)
        failType(key, "true or false");
    return *value;
}

std::optional<bool> OrderJsonReader::optionalFlag(const QString &key) const
{
    if (isAbsent(key))
        return std::nullopt;
    const QJsonValue value = json_.value(key);
    if (!value.isBool())
        failType(key, "true or false");
    return value.toBool();
}

double OrderJsonReader::requiredNumber(const QString &key) const
{
    const std::optional<double> value = optionalNumber(key);
    if (!value)
        failType(key, "a number");
    return *value;
}

std::optional<double> OrderJsonReader::optionalNumber(const QString &key) const
{
    if (isAbsent(key))
        return std::nullopt;
    const QJsonValue value = json_.value(key);
    if (!value.isDouble())
        failType(key, "a number");
    return value.toDouble();
}

qint64 OrderJsonReader::requiredWhole(const QString &key) const
{
    const std::optional<qint64> value = optionalWhole(key);
    if (!value)
        failType(key, "a whole number");
    return *value;
}

std::optional<qint64> OrderJsonReader::optionalWhole(const QString &key) const
{
    if (isAbsent(key))
        return std::nullopt;
    const std::optional<qint64> value = wholeValue(json_.value(key));
    if (!value)
        failType(key, "a whole number");
    return value;
}

cloud::Timestamp OrderJsonReader::requiredDate(const QString &key) const
{
    // An empty text does not count as missing here, unlike in optionalDate; it goes to the parser
    // like any other text.
    const QString text = requiredText(key);
    const std::optional<cloud::Timestamp> at = OrderDateText::tryParse(text);
    if (!at)
        throw core::FormatException(QStringLiteral("Invalid date format: ") + text);
    return *at;
}

std::optional<cloud::Timestamp> OrderJsonReader::optionalDate(const QString &key) const
{
    // No isAbsent check is needed, since neither a missing key nor a null is a string.
    const QJsonValue value = json_.value(key);
    if (!value.isString() || value.toString().isEmpty())
        return std::nullopt;
    const std::optional<cloud::Timestamp> at = OrderDateText::tryParse(value.toString());
    if (!at)
        throw core::FormatException(QStringLiteral("Invalid date format: ") + value.toString());
    return at;
}

QStringList OrderJsonReader::textForms(const QString &key) const
{
    QStringList items;
    const QJsonValue value = json_.value(key);
    if (!value.isArray())
        return items;
    const QJsonArray array = value.toArray();
    for (const QJsonValue &item : array)
        items.append(textForm(item));
    return items;
}

QStringList OrderJsonReader::texts(const QString &key, bool skipEmpty) const
{
    QStringList items;
    const QJsonValue value = json_.value(key);
    if (!value.isArray())
        return items;
    const QJsonArray array = value.toArray();
    for (const QJsonValue &item : array) {
        // From the list "a", 5, "", null this keeps "a" and "", or just "a" with skipEmpty;
        // textForms would give "a", "5", "", "null".
        if (item.isString() && !(skipEmpty && item.toString().isEmpty()))
            items.append(item.toString());
    }
    return items;
}

} // namespace features::orders
