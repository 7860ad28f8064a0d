/*
 * Turns the top-level dates of a stored document into the local text of the plain map, and puts
 * them into a document as timestamps. toPlainMap converts the whole document first and then
 * overwrites the date keys through decode, while checkKinds makes the same checks through a reader
 * without building a map. Both word a refusal with describe, so the two roads fail with the same
 * message.
 */
#include "features/orders/domain/order_document_dates.h"
#include "features/features_namespace.h"

#include "core/utils/firestore_json.h"
#include "core/utils/format_exception.h"
#include "features/orders/domain/order_date_text.h"
#include "features/orders/domain/order_document_reader.h"

namespace features::orders {

namespace {

QString describe(const cloud::Value &value)
{
    switch (value.type()) {
    case cloud::Value::Type::Null:
        return QStringLiteral("null");
    case cloud::Value::Type::Boolean:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case cloud::Value::Type::Integer:
        return QString::number(value.toInteger());
    case cloud::Value::Type::Double:
        return QString::number(value.toDouble());
    default:
        return value.toDebugString();
    }
}

} // namespace

QJsonValue OrderDocumentDates::decode(const cloud::Value &value, const QString &unsupportedMessage)
{
    if (value.isTimestamp())
        return OrderDateText::format(value.toTimestamp());
    if (value.isString())
        return value.toString();
    throw core::FormatException(unsupportedMessage + describe(value));
}

QJsonObject OrderDocumentDates::toPlainMap(const cloud::MapValue &data, const QString &documentId,
                                           const QString &requiredKey, const QStringList &optionalKeys,
                                           const QString &unsupportedMessage)
{
    QJsonObject json;
    for (const auto &[key, value] : data)
        json.insert(key, core::FirestoreJson::toJson(value));
    // Set after the copy, so the document's own id replaces a field stored under "id".
    json.insert(QStringLiteral("id"), documentId);
    const auto required = data.find(requiredKey);
    // A missing required key is decoded as a null value, so it fails like a stored null, with
    // "null" at the end of the message.
    json.insert(requiredKey, decode(required == data.end() ? cloud::Value() : required->second, unsupportedMessage));
    for (const QString &key : optionalKeys) {
        const auto it = data.find(key);
        if (it != data.end() && !it->second.isNull())
            json.insert(key, decode(it->second, unsupportedMessage));
    }
    return json;
}

// The first bad value throws, so the order of the keys decides which one is reported when a
// document has several.
void OrderDocumentDates::checkKinds(const OrderDocumentReader &read, const QString &requiredKey,
                                    std::initializer_list<std::reference_wrapper<const QString>> optionalKeys,
                                    const QString &unsupportedMessage)
{
    const auto isDate = [](const cloud::Value &value) { return value.isTimestamp() || value.isString(); };
    const cloud::Value *required = read.field(requiredKey);
    if (!required)
        throw core::FormatException(unsupportedMessage + describe(cloud::Value()));
    if (!isDate(*required))
        throw core::FormatException(unsupportedMessage + describe(*required));
    for (const QString &key : optionalKeys) {
        const cloud::Value *value = read.field(key);
        if (value && !value->isNull() && !isDate(*value))
            throw core::FormatException(unsupportedMessage + describe(*value));
    }
}

// Without an instant the document is left as it is, and a key already there keeps its value.
void OrderDocumentDates::encode(cloud::MapValue &document, const QString &key, const std::optional<cloud::Timestamp> &at)
{
    if (at)
        document[key] = *at;
}

} // namespace features::orders
