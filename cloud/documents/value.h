#pragma once

#include "cloud/cloud_export.h"
#include "cloud/documents/timestamp.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <concepts>
#include <cstddef>
#include <map>
#include <memory>
#include <variant>
#include <vector>

namespace cloud {

class FieldPath;
class FieldValue;
class Value;

using ArrayValue = std::vector<Value>;
using MapValue = std::map<QString, Value>;

// One typed field value of a document: null, bool, 64-bit integer, double, timestamp, string,
// bytes, array or map; or, only inside data handed to a write, one of the FieldValue sentinels.
//
// Values sort across types in the order null < bool < numbers (NaN first) < timestamp < string
// < bytes < array < map. Integers and doubles compare by their numeric value; strings by their
// UTF-8 bytes; arrays element by element; maps key by key, then value by value.
class KORVALINE_CLOUD_EXPORT Value {
public:
    enum class Type { Null, Boolean, Integer, Double, Timestamp, String, Bytes, Array, Map, Sentinel };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b)
        : data_(b)
    {
    }
    template<std::integral I>
        requires(!std::same_as<I, bool> && !std::same_as<I, char>)
    Value(I i)
        : data_(qint64(i))
    {
    }
    template<std::floating_point F>
    Value(F d)
        : data_(double(d))
    {
    }
    Value(const char *utf8)
        : data_(QString::fromUtf8(utf8))
    {
    }
    Value(const QString &s)
        : data_(s)
    {
    }
    Value(QLatin1String s)
        : data_(QString(s))
    {
    }
    explicit Value(const QByteArray &bytes)
        : data_(bytes)
    {
    }
    Value(Timestamp t)
        : data_(t)
    {
    }
    Value(ArrayValue array);
    Value(MapValue map);
    Value(std::shared_ptr<const FieldValue> sentinel);

    static Value fromBytes(const QByteArray &bytes) { return Value(bytes); }
    // From the usual Qt forms: maps, lists, strings, numbers, booleans, date-times (as
    // timestamps), byte arrays, JSON values; an invalid or null variant gives null.
    static Value fromVariant(const QVariant &variant);
    static MapValue mapFromVariant(const QVariantMap &map);

    Type type() const { return Type(data_.index()); }
    bool isNull() const { return type() == Type::Null; }
    bool isBoolean() const { return type() == Type::Boolean; }
    bool isInteger() const { return type() == Type::Integer; }
    bool isDouble() const { return type() == Type::Double; }
    bool isNumber() const { return isInteger() || isDouble(); }
    bool isNaN() const;
    bool isTimestamp() const { return type() == Type::Timestamp; }
    bool isString() const { return type() == Type::String; }
    bool isBytes() const { return type() == Type::Bytes; }
    bool isArray() const { return type() == Type::Array; }
    bool isMap() const { return type() == Type::Map; }
    bool isSentinel() const { return type() == Type::Sentinel; }

    // Typed reads; a value of another type gives the type's empty value.
    bool toBool() const;
    qint64 toInteger() const;       // a double is truncated
    double toDouble() const;        // an integer is converted
    Timestamp toTimestamp() const;
    QString toString() const;
    QByteArray toBytes() const;
    const ArrayValue &toArray() const;
    const MapValue &toMap() const;
    const FieldValue *sentinel() const;

    // The value at a field path inside a map value; nullptr when any key on the way is missing or
    // a step is not a map.
    const Value *find(const FieldPath &path) const;

    // Plain Qt form: timestamps become UTC date-times (millisecond precision), bytes QByteArray.
    QVariant toVariant() const;
    // Short readable form for logs and test failures.
    QString toDebugString() const;

    // Total order across types, as queries sort: negative, zero or positive.
    static int compare(const Value &a, const Value &b);
    // Strict equality of stored data: same type and same value (the integer 1 differs from the
    // double 1.0, while `compare` puts them level). NaN equals NaN.
    friend bool operator==(const Value &a, const Value &b);
    friend bool operator!=(const Value &a, const Value &b) { return !(a == b); }

private:
    using ArrayBox = std::shared_ptr<const ArrayValue>;
    using MapBox = std::shared_ptr<const MapValue>;
    using SentinelBox = std::shared_ptr<const FieldValue>;
    std::variant<std::monostate, bool, qint64, double, Timestamp, QString, QByteArray, ArrayBox, MapBox, SentinelBox> data_;
};

KORVALINE_CLOUD_EXPORT bool operator==(const Value &a, const Value &b);

// The total order of `Value::compare` rank for each type (numbers share one rank).
KORVALINE_CLOUD_EXPORT int typeRank(const Value &value);
// Strings compared by Unicode code point, which is the order of their UTF-8 bytes.
KORVALINE_CLOUD_EXPORT int compareUtf8Order(const QString &a, const QString &b);

} // namespace cloud
