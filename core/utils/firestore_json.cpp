/*
 * Converts recursively between JSON and cloud values, with arrays and maps handled item by item.
 * The way back is not exact: timestamps and bytes become texts in JSON, and toValue reads them as
 * plain strings.
 */
#include "core/utils/firestore_json.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QVariant>

namespace core {

cloud::Value FirestoreJson::toValue(const QJsonValue &json)
{
    switch (json.type()) {
    case QJsonValue::Bool:
        return cloud::Value(json.toBool());
    case QJsonValue::Double:
        // JSON has one number type, so the variant's type tells whether an integer is held;
        // passing it on as one keeps all 64 bits, which a double cannot do above 2^53.
        if (json.toVariant().typeId() == QMetaType::LongLong)
            return cloud::Value(json.toInteger());
        return cloud::Value(json.toDouble());
    case QJsonValue::String:
        return cloud::Value(json.toString());
    case QJsonValue::Array: {
        cloud::ArrayValue array;
        const QJsonArray items = json.toArray();
        for (qsizetype i = 0; i < items.size(); ++i)
            array.push_back(toValue(items.at(i)));
        return cloud::Value(std::move(array));
    }
    case QJsonValue::Object: {
        cloud::MapValue map;
        const QJsonObject object = json.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            map.emplace(it.key(), toValue(it.value()));
        return cloud::Value(std::move(map));
    }
    // Both end as a default-constructed cloud value, so an undefined item is not told apart from a
    // null.
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return cloud::Value();
}

QJsonValue FirestoreJson::toJson(const cloud::Value &value)
{
    switch (value.type()) {
    case cloud::Value::Type::Boolean:
        return value.toBool();
    case cloud::Value::Type::Integer:
        return value.toInteger();
    case cloud::Value::Type::Double:
        return value.toDouble();
    case cloud::Value::Type::String:
        return value.toString();
    case cloud::Value::Type::Timestamp:
        // Converting to UTC first makes the text independent of the device's time zone; digits
        // finer than a millisecond are not written.
        return value.toVariant().toDateTime().toUTC().toString(Qt::ISODateWithMs);
    case cloud::Value::Type::Bytes:
        return QString::fromLatin1(value.toBytes().toBase64());
    case cloud::Value::Type::Array: {
        QJsonArray array;
        for (const cloud::Value &item : value.toArray())
            array.append(toJson(item));
        return array;
    }
    case cloud::Value::Type::Map: {
        QJsonObject object;
        for (const auto &[key, item] : value.toMap())
            object.insert(key, toJson(item));
        return object;
    }
    // A sentinel has no JSON form and is written as null, so its key still appears in the object.
    case cloud::Value::Type::Null:
    case cloud::Value::Type::Sentinel:
        break;
    }
    return QJsonValue(QJsonValue::Null);
}

} // namespace core
