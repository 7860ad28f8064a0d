/*
 * Holds the conversions, the ordering and the equality of Value, a variant over the types a
 * document field can have. The typed getters do not throw on a mismatch but return a neutral
 * default, so callers check the type first where the difference matters. QVariant trees are turned
 * into Value trees and back by recursion. Ordering first ranks the types and then compares within
 * one rank, while equality is a separate and stricter test that does not go through the ordering.
 */
#include "cloud/documents/value.h"

#include "cloud/documents/field_path.h"
#include "cloud/documents/field_value.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>

#include <cmath>

namespace cloud {

namespace {

// toArray() returns a reference even when the value is no array, so it needs an empty object that
// outlives the call.
const ArrayValue &emptyArray()
{
    static const ArrayValue empty;
    return empty;
}

const MapValue &emptyMap()
{
    static const MapValue empty;
    return empty;
}

int sign(qint64 v)
{
    return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

int compareDoubles(double a, double b)
{
    // NaN sorts before every other number and equals itself.
    const bool aNaN = std::isnan(a);
    const bool bNaN = std::isnan(b);
    if (aNaN || bNaN)
        return aNaN && bNaN ? 0 : (aNaN ? -1 : 1);
    // -0.0 and 0.0 come out equal here.
    return a < b ? -1 : (a > b ? 1 : 0);
}

// Exact comparison of an integer with a double, without rounding the integer.
int compareIntegerToDouble(qint64 i, double d)
{
    // Puts every integer above NaN, in line with compareDoubles().
    if (std::isnan(d))
        return 1;
    // 2^63 is one past the largest qint64, while -2^63 is still a qint64, hence >= in one test and
    // < in the other. Both tests must precede the cast below, which is defined only for values in
    // range; they also settle the infinities.
    constexpr double kTwo63 = 9223372036854775808.0;
    if (d >= kTwo63)
        return -1;
    if (d < -kTwo63)
        return 1;
    const double truncated = std::trunc(d);
    const qint64 whole = qint64(truncated);
    // For 3 against 3.5 the whole parts tie and the fraction puts 3 first; for -3 against -3.5
    // truncation gives -3, and the double lying below it puts -3 last.
    if (i != whole)
        return i < whole ? -1 : 1;
    // Same whole part: the fraction decides.
    return d > truncated ? -1 : (d < truncated ? 1 : 0);
}

int compareNumbers(const Value &a, const Value &b)
{
    if (a.isInteger() && b.isInteger())
        return a.toInteger() < b.toInteger() ? -1 : (a.toInteger() > b.toInteger() ? 1 : 0);
    if (a.isDouble() && b.isDouble())
        return compareDoubles(a.toDouble(), b.toDouble());
    if (a.isInteger())
        return compareIntegerToDouble(a.toInteger(), b.toDouble());
    // The helper takes the integer first, so the operands are swapped and the sign turned back.
    return -compareIntegerToDouble(b.toInteger(), a.toDouble());
}

int compareBytes(const QByteArray &a, const QByteArray &b)
{
    // memcmp compares bytes as unsigned, so 0x80 sorts after 0x7F. If the common part is equal,
    // the shorter array comes first.
    const int c = std::memcmp(a.constData(), b.constData(), size_t(std::min(a.size(), b.size())));
    if (c != 0)
        return c < 0 ? -1 : 1;
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

} // namespace

// Arrays and maps are boxed as shared const objects, so no holder of a box can change the contents
// under another.
Value::Value(ArrayValue array)
    : data_(std::make_shared<const ArrayValue>(std::move(array)))
{
}

Value::Value(MapValue map)
    : data_(std::make_shared<const MapValue>(std::move(map)))
{
}

Value::Value(std::shared_ptr<const FieldValue> sentinel)
    : data_(std::move(sentinel))
{
}

bool Value::isNaN() const
{
    return isDouble() && std::isnan(std::get<double>(data_));
}

bool Value::toBool() const
{
    return isBoolean() && std::get<bool>(data_);
}

// A double loses its fraction, so 2.9 gives 2 and -2.9 gives -2. NaN, the infinities and values
// that are not numbers give 0, which a caller cannot tell from a real 0.
qint64 Value::toInteger() const
{
    if (isInteger())
        return std::get<qint64>(data_);
    if (isDouble()) {
        const double d = std::get<double>(data_);
        return std::isfinite(d) ? qint64(d) : 0;
    }
    return 0;
}

double Value::toDouble() const
{
    if (isDouble())
        return std::get<double>(data_);
    if (isInteger())
        return double(std::get<qint64>(data_));
    return 0.0;
}

Timestamp Value::toTimestamp() const
{
    return isTimestamp() ? std::get<Timestamp>(data_) : Timestamp();
}

QString Value::toString() const
{
    return isString() ? std::get<QString>(data_) : QString();
}

QByteArray Value::toBytes() const
{
    return isBytes() ? std::get<QByteArray>(data_) : QByteArray();
}

const ArrayValue &Value::toArray() const
{
    // The reference points into the shared box and is good only while something still owns that
    // box.
    return isArray() ? *std::get<ArrayBox>(data_) : emptyArray();
}

const MapValue &Value::toMap() const
{
    return isMap() ? *std::get<MapBox>(data_) : emptyMap();
}

const FieldValue *Value::sentinel() const
{
    return isSentinel() ? std::get<SentinelBox>(data_).get() : nullptr;
}

// Walks down one map per segment and returns a pointer into this value's own tree, so it must not
// outlive that tree. For a.b, {a: {b: 1}} yields the 1, while {a: 5} yields nullptr because 5 is
// no map. A field that is present but null yields a pointer to a null Value, which keeps it apart
// from a missing one. A path without segments yields this value itself.
const Value *Value::find(const FieldPath &path) const
{
    const Value *current = this;
    for (const QString &key : path.segments()) {
        if (!current->isMap())
            return nullptr;
        const MapValue &map = current->toMap();
        const auto it = map.find(key);
        if (it == map.end())
            return nullptr;
        current = &it->second;
    }
    return current;
}

Value Value::fromVariant(const QVariant &variant)
{
    // Tested before the type, so a typed variant that holds no value becomes null rather than 0 or
    // false.
    if (!variant.isValid() || variant.isNull())
        return Value();
    switch (variant.typeId()) {
    case QMetaType::Bool:
        return Value(variant.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return Value(variant.toLongLong());
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return Value(qint64(variant.toULongLong()));
    case QMetaType::Double:
    case QMetaType::Float:
        return Value(variant.toDouble());
    case QMetaType::QString:
        return Value(variant.toString());
    case QMetaType::QByteArray:
        return Value(variant.toByteArray());
    case QMetaType::QDateTime:
        return Value(Timestamp::fromDateTime(variant.toDateTime()));
    case QMetaType::QVariantMap:
        return Value(mapFromVariant(variant.toMap()));
    case QMetaType::QVariantHash: {
        MapValue map;
        const QVariantHash hash = variant.toHash();
        for (auto it = hash.begin(); it != hash.end(); ++it)
            map.emplace(it.key(), fromVariant(it.value()));
        return Value(std::move(map));
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        ArrayValue array;
        // toList() also turns a QStringList into a list of variants, so both types share this
        // loop.
        const QVariantList list = variant.toList();
        array.reserve(size_t(list.size()));
        for (const QVariant &item : list)
            array.push_back(fromVariant(item));
        return Value(std::move(array));
    }
    // The JSON types are unwrapped into plain variants and sent through again, which leaves the
    // choice of type to the cases above.
    case QMetaType::QJsonValue:
        return fromVariant(variant.toJsonValue().toVariant());
    case QMetaType::QJsonObject:
        return fromVariant(variant.toJsonObject().toVariantMap());
    case QMetaType::QJsonArray:
        return fromVariant(variant.toJsonArray().toVariantList());
    case QMetaType::Nullptr:
        return Value();
    default:
        // Types without a case of their own are kept as text where Qt can convert them: a QDate
        // becomes a string such as 2024-05-06. The rest become null.
        if (variant.canConvert<QString>())
            return Value(variant.toString());
        return Value();
    }
}

MapValue Value::mapFromVariant(const QVariantMap &map)
{
    MapValue result;
    for (auto it = map.begin(); it != map.end(); ++it)
        result.emplace(it.key(), fromVariant(it.value()));
    return result;
}

QVariant Value::toVariant() const
{
    switch (type()) {
    case Type::Null:
        // A variant holding nullptr is valid, unlike the empty one a sentinel gives, so the two
        // stay distinguishable. fromVariant() reads both as null.
        return QVariant::fromValue(nullptr);
    case Type::Boolean:
        return toBool();
    case Type::Integer:
        return toInteger();
    case Type::Double:
        return toDouble();
    case Type::Timestamp:
        // QDateTime holds milliseconds, so a time ending in .000001 comes back from a round trip
        // as .000000 and no longer equals the original.
        return toTimestamp().toDateTime();
    case Type::String:
        return toString();
    case Type::Bytes:
        return toBytes();
    case Type::Array: {
        QVariantList list;
        for (const Value &v : toArray())
            list.append(v.toVariant());
        return list;
    }
    case Type::Map: {
        QVariantMap map;
        for (const auto &[key, v] : toMap())
            map.insert(key, v.toVariant());
        return map;
    }
    case Type::Sentinel:
        return QVariant();
    }
    return QVariant();
}

QString Value::toDebugString() const
{
    switch (type()) {
    case Type::Null:
        return QStringLiteral("null");
    case Type::Boolean:
        return toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case Type::Integer:
        return QString::number(toInteger());
    case Type::Double:
        // Seventeen significant digits tell any two doubles apart, at the price of 0.1 printing as
        // 0.10000000000000001. The suffix separates the double 3.0 from the integer 3.
        return QString::number(toDouble(), 'g', 17) + (std::isfinite(toDouble()) && std::trunc(toDouble()) == toDouble() ? QStringLiteral(".0") : QString());
    case Type::Timestamp:
        return QStringLiteral("Timestamp(%1)").arg(toTimestamp().toString());
    case Type::String:
        return QLatin1Char('"') + toString() + QLatin1Char('"');
    case Type::Bytes:
        return QStringLiteral("Bytes(%1)").arg(QString::fromLatin1(toBytes().toHex()));
    case Type::Array: {
        QStringList parts;
        for (const Value &v : toArray())
            parts.append(v.toDebugString());
        return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    case Type::Map: {
        QStringList parts;
        for (const auto &[key, v] : toMap())
            parts.append(key + QStringLiteral(": ") + v.toDebugString());
        return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    case Type::Sentinel:
        return QStringLiteral("FieldValue(%1)").arg(int(sentinel()->kind()));
    }
    return QString();
}

// The order between types, which compare() consults before any content. Integers and doubles share
// a rank so that they sort by numeric value among each other; giving them separate ranks would put
// every integer on one side of every double.
int typeRank(const Value &value)
{
    switch (value.type()) {
    case Value::Type::Null:
        return 0;
    case Value::Type::Boolean:
        return 1;
    case Value::Type::Integer:
    case Value::Type::Double:
        return 2;
    case Value::Type::Timestamp:
        return 3;
    case Value::Type::String:
        return 4;
    case Value::Type::Bytes:
        return 5;
    case Value::Type::Array:
        return 6;
    case Value::Type::Map:
        return 7;
    case Value::Type::Sentinel:
        return 8;
    }
    return 8;
}

int compareUtf8Order(const QString &a, const QString &b)
{
    // UTF-16 code units sort like code points except that surrogates (D800-DFFF) must go above
    // the BMP characters E000-FFFF; shifting the two ranges gives code point (= UTF-8) order.
    const auto fix = [](char16_t c) -> int {
        // Surrogates move to F800-FFFF and E000-FFFF moves down to D800-F7FF, so the ranges swap
        // without overlapping. U+FFFD becomes F7FD and U+1F600, which starts with D83D, becomes
        // F83D, so U+FFFD sorts first although its raw unit is the larger.
        if (c >= 0xD800 && c <= 0xDFFF)
            return int(c) + 0x2000;
        if (c >= 0xE000)
            return int(c) - 0x800;
        return int(c);
    };
    const qsizetype n = std::min(a.size(), b.size());
    const char16_t *pa = reinterpret_cast<const char16_t *>(a.utf16());
    const char16_t *pb = reinterpret_cast<const char16_t *>(b.utf16());
    for (qsizetype i = 0; i < n; ++i) {
        // Equal units stay equal after the shift, so only the first differing pair needs it.
        if (pa[i] != pb[i])
            return fix(pa[i]) < fix(pb[i]) ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// Gives -1, 0 or 1 and recurses into arrays and maps. A result of 0 does not imply operator==: the
// integer 1 and the double 1.0 tie here but are not equal there.
int Value::compare(const Value &a, const Value &b)
{
    const int ra = typeRank(a);
    const int rb = typeRank(b);
    if (ra != rb)
        return ra < rb ? -1 : 1;
    switch (a.type()) {
    case Type::Null:
        return 0;
    case Type::Boolean:
        return int(a.toBool()) - int(b.toBool());
    case Type::Integer:
    case Type::Double:
        return compareNumbers(a, b);
    case Type::Timestamp:
        return sign(a.toTimestamp().microsecondsSinceEpoch() - b.toTimestamp().microsecondsSinceEpoch());
    case Type::String:
        return compareUtf8Order(a.toString(), b.toString());
    case Type::Bytes:
        return compareBytes(a.toBytes(), b.toBytes());
    // The first differing element decides, whatever the lengths: [1, 2] sorts before [1, 3], and
    // [2] after [1, 5]. With a common prefix the shorter array comes first, so [1] sorts before
    // [1, 0].
    case Type::Array: {
        const ArrayValue &x = a.toArray();
        const ArrayValue &y = b.toArray();
        const size_t n = std::min(x.size(), y.size());
        for (size_t i = 0; i < n; ++i) {
            if (const int c = compare(x[i], y[i]))
                return c;
        }
        return x.size() < y.size() ? -1 : (x.size() > y.size() ? 1 : 0);
    }
    case Type::Map: {
        // Keys in UTF-8 order; std::map keeps them in QString order, so sort the views first.
        const MapValue &x = a.toMap();
        const MapValue &y = b.toMap();
        // Pointers are sorted instead of entries, so no key or value is copied; they stay good
        // because a and b hold the maps during the call.
        std::vector<const MapValue::value_type *> ex, ey;
        for (const auto &e : x)
            ex.push_back(&e);
        for (const auto &e : y)
            ey.push_back(&e);
        const auto byKey = [](auto *l, auto *r) { return compareUtf8Order(l->first, r->first) < 0; };
        std::sort(ex.begin(), ex.end(), byKey);
        std::sort(ey.begin(), ey.end(), byKey);
        const size_t n = std::min(ex.size(), ey.size());
        // Each key is compared before its value, so {a: 2} sorts before {b: 1}. The value counts
        // only when the keys match, and the number of entries only when all the shared positions
        // tie.
        for (size_t i = 0; i < n; ++i) {
            if (const int c = compareUtf8Order(ex[i]->first, ey[i]->first))
                return c;
            if (const int c = compare(ex[i]->second, ey[i]->second))
                return c;
        }
        return ex.size() < ey.size() ? -1 : (ex.size() > ey.size() ? 1 : 0);
    }
    case Type::Sentinel:
        // Sentinels tie whatever their kind; operator== does tell them apart.
        return 0;
    }
    return 0;
}

// Types must match exactly, so an integer never equals a double, not even inside containers: [1]
// and [1.0] differ.
bool operator==(const Value &a, const Value &b)
{
    if (a.type() != b.type())
        return false;
    switch (a.type()) {
    case Value::Type::Null:
        return true;
    case Value::Type::Boolean:
        return a.toBool() == b.toBool();
    case Value::Type::Integer:
        return a.toInteger() == b.toInteger();
    case Value::Type::Double: {
        const double x = a.toDouble();
        const double y = b.toDouble();
        // NaN counts as equal to itself, against the usual floating-point rule, so that a value
        // holding NaN still equals its copy and the result agrees with compareDoubles().
        return (std::isnan(x) && std::isnan(y)) || x == y;
    }
    case Value::Type::Timestamp:
        return a.toTimestamp() == b.toTimestamp();
    case Value::Type::String:
        return a.toString() == b.toString();
    case Value::Type::Bytes:
        return a.toBytes() == b.toBytes();
    case Value::Type::Array:
        return a.toArray() == b.toArray();
    case Value::Type::Map:
        return a.toMap() == b.toMap();
    case Value::Type::Sentinel:
        // Compares addresses, so two sentinel objects built separately differ even when they are
        // of the same kind.
        return a.sentinel() == b.sentinel();
    }
    return false;
}

} // namespace cloud
