/*
 * Turns a value into bytes whose plain unsigned order is the order of the values, so keys can be
 * sorted and range-scanned without decoding. encode writes a type mark and then a payload built
 * for comparison, going down into arrays and maps. The other methods cut a long key, bound the
 * range of one type, frame a key for a pair or find the end of a prefix range. Any change to the
 * layout makes new keys incomparable with those written before.
 */
#include "cloud/documents/index_key_encoder.h"

#include "cloud/documents/document_constants.h"

#include <QtEndian>

#include <cmath>
#include <cstring>

namespace cloud {

namespace {

// Type markers in the order of the types. The end markers of arrays (0x00) and maps (0x00 0x00)
// sort below every marker so that a shorter array or map sorts first.
constexpr quint8 kNullMark = 0x05;
constexpr quint8 kBoolMark = 0x0A;
constexpr quint8 kNaNMark = 0x0F;
constexpr quint8 kNumberMark = 0x10;
constexpr quint8 kTimestampMark = 0x14;
constexpr quint8 kStringMark = 0x19;
constexpr quint8 kBytesMark = 0x1E;
constexpr quint8 kArrayMark = 0x32;
constexpr quint8 kMapMark = 0x37;
constexpr quint8 kSentinelMark = 0x40;

void putBigEndian(QByteArray &out, quint64 v)
{
    char raw[8];
    for (int i = 7; i >= 0; --i) {
        raw[i] = char(v & 0xFF);
        v >>= 8;
    }
    out.append(raw, 8);
}

void putOrderedInt64(QByteArray &out, qint64 v)
{
    // Flipping the sign bit puts negatives first: -1 becomes 7F FF ... FF and 0 becomes 80 00 ...
    // 00.
    putBigEndian(out, quint64(v) ^ (quint64(1) << 63));
}

void putOrderedDouble(QByteArray &out, double d)
{
    if (d == 0.0)
        d = 0.0; // -0.0 and 0.0 are the same number
    quint64 bits;
    std::memcpy(&bits, &d, 8);
    // Negative doubles grow in magnitude with their bits, so all bits are inverted to reverse
    // them; the others only get the top bit set. -1.0 starts with 40 0F and 1.0 with BF F0.
    if (bits & (quint64(1) << 63))
        bits = ~bits;
    else
        bits |= quint64(1) << 63;
    putBigEndian(out, bits);
}

// Bytes with 0x00 escaped as 00 FF and a 00 01 terminator: a prefix sorts before its extensions
// and nothing inside the text can be mistaken for its end.
void putEscaped(QByteArray &out, const QByteArray &bytes)
{
    // "a" gives 61 00 01 and "a" plus a zero byte gives 61 00 FF 00 01, so the shorter one sorts
    // first at the third byte.
    for (const char c : bytes) {
        out.append(c);
        if (c == '\0')
            out.append(char(0xFF));
    }
    out.append('\0');
    out.append(char(0x01));
}

void encodeInto(QByteArray &out, const Value &value)
{
    switch (value.type()) {
    case Value::Type::Null:
        out.append(char(kNullMark));
        return;
    case Value::Type::Boolean:
        out.append(char(kBoolMark));
        out.append(char(value.toBool() ? 1 : 0));
        return;
    case Value::Type::Integer: {
        // The nearest double first, then the exact distance from it: integers beyond 2^53 keep
        // their order among each other and against doubles, and 3 encodes exactly like 3.0.
        const qint64 i = value.toInteger();
        const double d = double(i);
        __int128 exact = i;
        // The largest integers round up to 2^63, which does not fit a qint64, so that case is set
        // by hand. 2^53 + 1 rounds to 2^53 and keeps a distance of 1, which places it after 2^53
        // itself.
        __int128 rounded = d >= 9223372036854775808.0 ? (__int128(1) << 63) : __int128(qint64(d));
        out.append(char(kNumberMark));
        putOrderedDouble(out, d);
        putOrderedInt64(out, qint64(exact - rounded));
        return;
    }
    case Value::Type::Double: {
        const double d = value.toDouble();
        if (std::isnan(d)) {
            out.append(char(kNaNMark));
            return;
        }
        out.append(char(kNumberMark));
        putOrderedDouble(out, d);
        putOrderedInt64(out, 0);
        return;
    }
    case Value::Type::Timestamp:
        out.append(char(kTimestampMark));
        putOrderedInt64(out, value.toTimestamp().microsecondsSinceEpoch());
        return;
    case Value::Type::String:
        out.append(char(kStringMark));
        putEscaped(out, value.toString().toUtf8());
        return;
    case Value::Type::Bytes:
        out.append(char(kBytesMark));
        putEscaped(out, value.toBytes());
        return;
    case Value::Type::Array:
        out.append(char(kArrayMark));
        for (const Value &item : value.toArray())
            encodeInto(out, item);
        out.append('\0');
        return;
    case Value::Type::Map: {
        out.append(char(kMapMark));
        std::vector<std::pair<QByteArray, const Value *>> entries;
        entries.reserve(value.toMap().size());
        for (const auto &[key, item] : value.toMap())
            entries.emplace_back(key.toUtf8(), &item);
        // Sorting by the UTF-8 bytes gives equal maps equal keys, in the same byte order that the
        // encoded keys are compared in.
        std::sort(entries.begin(), entries.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        for (const auto &[key, item] : entries) {
            putEscaped(out, key);
            encodeInto(out, *item);
        }
        // Two zero bytes are needed because an empty map key itself starts with 00 01; 00 00 still
        // sorts below it.
        out.append('\0');
        out.append('\0');
        return;
    }
    case Value::Type::Sentinel:
        out.append(char(kSentinelMark));
        return;
    }
}

// NaN gets the number mark here although encodeInto gives it a lower one, so the range of numbers,
// from 10 up to 11, leaves NaN keys out.
quint8 typeMark(const Value &value)
{
    switch (value.type()) {
    case Value::Type::Null:
        return kNullMark;
    case Value::Type::Boolean:
        return kBoolMark;
    case Value::Type::Integer:
    case Value::Type::Double:
        return kNumberMark;
    case Value::Type::Timestamp:
        return kTimestampMark;
    case Value::Type::String:
        return kStringMark;
    case Value::Type::Bytes:
        return kBytesMark;
    case Value::Type::Array:
        return kArrayMark;
    case Value::Type::Map:
        return kMapMark;
    case Value::Type::Sentinel:
        return kSentinelMark;
    }
    return kSentinelMark;
}

} // namespace

QByteArray IndexKeyEncoder::encode(const Value &value)
{
    QByteArray out;
    out.reserve(24);
    encodeInto(out, value);
    return out;
}

QByteArray IndexKeyEncoder::truncated(const QByteArray &key)
{
    // Long values with the same beginning can share a cut key, so equal cut keys do not prove
    // equal values.
    return key.size() > documents::kMaxIndexKeyBytes ? key.left(documents::kMaxIndexKeyBytes) : key;
}

QByteArray IndexKeyEncoder::typeLowerBound(const Value &value)
{
    return QByteArray(1, char(typeMark(value)));
}

QByteArray IndexKeyEncoder::typeUpperBound(const Value &value)
{
    // An exclusive end: strings run from 19 up to but not including 1A.
    return QByteArray(1, char(typeMark(value) + 1));
}

QByteArray IndexKeyEncoder::pairPrefix(const QByteArray &key)
{
    // The length in front keeps one key from being a prefix of another: 41 42 becomes 00 00 00 02
    // 41 42. Keys of different lengths then sort by length, so this suits an exact match on the
    // framed key.
    QByteArray out(4, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(key.size()), out.data());
    return out + key;
}

QByteArray IndexKeyEncoder::prefixEnd(QByteArray prefix)
{
    // A trailing FF cannot be raised, so it is dropped and the byte before it is raised: 61 FF
    // gives 62. A prefix of only FF bytes gives an empty result, which means there is no upper
    // end.
    while (!prefix.isEmpty() && static_cast<unsigned char>(prefix.back()) == 0xFF)
        prefix.chop(1);
    if (!prefix.isEmpty())
        prefix.back() = char(static_cast<unsigned char>(prefix.back()) + 1);
    return prefix;
}

} // namespace cloud
