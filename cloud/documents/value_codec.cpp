/*
 * Turns a map of document fields into one byte string and back. The form is a version byte, a
 * field count, then each field's key and tagged value, with arrays and maps nested by recursion.
 * Writing appends to a single buffer; reading moves a Reader over the caller's bytes and throws
 * BackEndException when they do not fit. Both decodeFields overloads share decodeFramed, which
 * checks the version before the fields and the end of the input after them.
 */
#include "cloud/documents/value_codec.h"

#include "cloud/back_end_exception.h"
#include "cloud/documents/document_constants.h"

#include <algorithm>
#include <cstring>

namespace cloud {

namespace {

// decodeFramed accepts this value alone, so raising it makes documents already stored unreadable
// unless the reader learns both forms.
constexpr char kFormatVersion = 1;

// These numbers are stored, so changing or reusing one would make existing documents read as other
// types. A boolean is its tag alone, with no payload.
enum Tag : quint8 {
    kNull = 0,
    kFalse = 1,
    kTrue = 2,
    kInteger = 3,
    kDouble = 4,
    kTimestamp = 5,
    kString = 6,
    kBytes = 7,
    kArray = 8,
    kMap = 9,
};

// Writes seven bits per byte, lowest first, with the high bit set on all but the last: 300 becomes
// AC 02.
void putVarint(QByteArray &out, quint64 v)
{
    while (v >= 0x80) {
        out.append(char(quint8(v) | 0x80));
        v >>= 7;
    }
    out.append(char(quint8(v)));
}

// Folds the sign into the lowest bit so that small negative numbers stay short too: -3 becomes 5
// and 3 becomes 6. Unfolded, -3 would take ten varint bytes.
quint64 zigzag(qint64 v)
{
    return (quint64(v) << 1) ^ quint64(v >> 63);
}

qint64 unzigzag(quint64 v)
{
    return qint64(v >> 1) ^ -qint64(v & 1);
}

void putString(QByteArray &out, const QString &s)
{
    const QByteArray utf8 = s.toUtf8();
    putVarint(out, quint64(utf8.size()));
    out.append(utf8);
}

void encodeValue(QByteArray &out, const Value &value)
{
    switch (value.type()) {
    case Value::Type::Null:
    // A sentinel has no tag of its own; it is stored as null and reads back as null.
    case Value::Type::Sentinel:
        out.append(char(kNull));
        return;
    case Value::Type::Boolean:
        out.append(char(value.toBool() ? kTrue : kFalse));
        return;
    case Value::Type::Integer:
        out.append(char(kInteger));
        putVarint(out, zigzag(value.toInteger()));
        return;
    case Value::Type::Double: {
        out.append(char(kDouble));
        const double d = value.toDouble();
        char raw[8];
        // Copies the bits in the machine's byte order, so nothing is rounded and -0.0 stays
        // distinct from 0.0.
        std::memcpy(raw, &d, 8);
        out.append(raw, 8);
        return;
    }
    case Value::Type::Timestamp:
        out.append(char(kTimestamp));
        putVarint(out, zigzag(value.toTimestamp().microsecondsSinceEpoch()));
        return;
    case Value::Type::String:
        out.append(char(kString));
        putString(out, value.toString());
        return;
    case Value::Type::Bytes: {
        out.append(char(kBytes));
        const QByteArray bytes = value.toBytes();
        putVarint(out, quint64(bytes.size()));
        out.append(bytes);
        return;
    }
    case Value::Type::Array:
        out.append(char(kArray));
        putVarint(out, value.toArray().size());
        for (const Value &item : value.toArray())
            encodeValue(out, item);
        return;
    case Value::Type::Map:
        out.append(char(kMap));
        putVarint(out, value.toMap().size());
        for (const auto &[key, item] : value.toMap()) {
            putString(out, key);
            encodeValue(out, item);
        }
        return;
    }
}

// A cursor over memory it does not own, which must outlive it. The position moves only in byte()
// and take(), after need() has checked the remaining length.
class Reader {
public:
    Reader(const char *data, qsizetype size)
        : p_(data)
        , end_(data + size)
    {
    }

    bool atEnd() const { return p_ == end_; }

    quint8 byte()
    {
        need(1);
        return quint8(*p_++);
    }

    quint64 varint()
    {
        quint64 result = 0;
        // Shifts run 0, 7, ... 63, so a tenth byte that still has its high bit set is damage.
        for (int shift = 0; shift < 64; shift += 7) {
            const quint8 b = byte();
            result |= quint64(b & 0x7F) << shift;
            if (!(b & 0x80))
                return result;
        }
        fail();
    }

    const char *take(quint64 n)
    {
        need(n);
        const char *start = p_;
        p_ += n;
        return start;
    }

    QString string()
    {
        const quint64 n = varint();
        const char *start = take(n);
        return QString::fromUtf8(start, qsizetype(n));
    }

    Value value(int depth)
    {
        // Top-level fields start at depth 1 and each array or map adds one, so damaged bytes
        // cannot drive the recursion without limit.
        if (depth > documents::kMaxNestingDepth + 1)
            fail();
        switch (byte()) {
        case kNull:
            return Value();
        case kFalse:
            return Value(false);
        case kTrue:
            return Value(true);
        case kInteger:
            return Value(unzigzag(varint()));
        case kDouble: {
            double d;
            std::memcpy(&d, take(8), 8);
            return Value(d);
        }
        case kTimestamp:
            return Value(Timestamp::fromMicrosecondsSinceEpoch(unzigzag(varint())));
        case kString:
            return Value(string());
        case kBytes: {
            const quint64 n = varint();
            const char *start = take(n);
            return Value(QByteArray(start, qsizetype(n)));
        }
        case kArray: {
            const quint64 n = varint();
            need(n); // every element takes at least one byte
            ArrayValue array;
            array.reserve(n);
            for (quint64 i = 0; i < n; ++i)
                array.push_back(value(depth + 1));
            return Value(std::move(array));
        }
        case kMap:
            return Value(map(depth + 1));
        default:
            fail();
        }
    }

    // Steps over one value as value() would read it, building nothing.
    void skip(int depth)
    {
        if (depth > documents::kMaxNestingDepth + 1)
            fail();
        switch (byte()) {
        case kNull:
        case kFalse:
        case kTrue:
            return;
        case kInteger:
        case kTimestamp:
            varint();
            return;
        case kDouble:
            take(8);
            return;
        case kString:
        case kBytes:
            take(varint());
            return;
        case kArray: {
            const quint64 n = varint();
            need(n);
            for (quint64 i = 0; i < n; ++i)
                skip(depth + 1);
            return;
        }
        case kMap: {
            const quint64 n = varint();
            need(n);
            for (quint64 i = 0; i < n; ++i) {
                take(varint());
                skip(depth + 1);
            }
            return;
        }
        default:
            fail();
        }
    }

    // Compares raw key bytes before building any QString. The cursor must pass an unwanted value
    // too, or the next key would be read from its middle.
    MapValue map(int depth, const std::vector<QByteArray> &wanted)
    {
        const quint64 n = varint();
        need(n);
        MapValue map;
        for (quint64 i = 0; i < n; ++i) {
            const quint64 length = varint();
            const char *key = take(length);
            const bool kept = std::any_of(wanted.begin(), wanted.end(), [&](const QByteArray &name) {
                return quint64(name.size()) == length && std::memcmp(name.constData(), key, size_t(length)) == 0;
            });
            if (kept)
                map.emplace_hint(map.end(), QString::fromUtf8(key, qsizetype(length)), value(depth));
            else
                skip(depth);
        }
        return map;
    }

    MapValue map(int depth)
    {
        const quint64 n = varint();
        // An entry takes at least two bytes, a key length and a tag, so a count above the bytes
        // left is surely damage.
        need(n);
        MapValue map;
        for (quint64 i = 0; i < n; ++i) {
            // Read before the call below: the evaluation order of arguments is unspecified, and
            // value() moves the same cursor.
            QString key = string();
            // Keys were written in ascending order, so the end hint makes insertion cheap; a
            // repeated key keeps its first value.
            map.emplace_hint(map.end(), std::move(key), value(depth));
        }
        return map;
    }

private:
    void need(quint64 n) const
    {
        // p_ never passes end_, so the difference is not negative; comparing it with n avoids the
        // overflow that p_ + n could cause.
        if (quint64(end_ - p_) < n)
            fail();
    }

    [[noreturn]] static void fail()
    {
        throw BackEndException(documents::kPlugin, codes::kFailedPrecondition,
                                QStringLiteral("A stored document is damaged and cannot be read."));
    }

    const char *p_;
    const char *end_;
};

} // namespace

// The top-level map is written without a kMap tag, which is why decoding enters at Reader::map and
// not at value().
QByteArray ValueCodec::encodeFields(const MapValue &fields)
{
    QByteArray out;
    out.reserve(256);
    out.append(kFormatVersion);
    putVarint(out, fields.size());
    for (const auto &[key, item] : fields) {
        putString(out, key);
        encodeValue(out, item);
    }
    return out;
}

namespace {

// The stored form's frame around its map: the format byte before, nothing after.
template <typename ReadMap>
MapValue decodeFramed(const char *data, qsizetype size, ReadMap readMap)
{
    Reader reader(data, size);
    if (reader.byte() != quint8(kFormatVersion)) {
        throw BackEndException(documents::kPlugin, codes::kFailedPrecondition,
                                QStringLiteral("A stored document has an unknown format."));
    }
    MapValue result = readMap(reader);
    if (!reader.atEnd()) {
        throw BackEndException(documents::kPlugin, codes::kFailedPrecondition,
                                QStringLiteral("A stored document is damaged and cannot be read."));
    }
    return result;
}

} // namespace

MapValue ValueCodec::decodeFields(const char *data, qsizetype size)
{
    return decodeFramed(data, size, [](Reader &reader) { return reader.map(1); });
}

// Scans the raw bytes without parsing, so a mark inside a byte array gives false as well, though
// that value would round-trip; false only means not certain.
bool ValueCodec::decodesAsStored(const char *data, qsizetype size)
{
    // memchr for the mark's first byte: Qt's search for a three-byte needle walks every byte.
    const char *at = data;
    const char *const end = data + size;
    while (end - at >= 3) {
        // The last two bytes are left out of the search so that at[1] and at[2] stay inside the
        // data; with three bytes left, only the first is searched.
        at = static_cast<const char *>(std::memchr(at, '\xEF', size_t(end - at - 2)));
        if (!at)
            return true;
        if (quint8(at[1]) == 0xBB && quint8(at[2]) == 0xBF)
            return false;
        ++at;
    }
    return true;
}

// Wanted names that the document lacks are simply absent from the result; an empty list gives an
// empty map after the whole input has been walked.
MapValue ValueCodec::decodeFields(const char *data, qsizetype size, const std::vector<QByteArray> &wanted)
{
    return decodeFramed(data, size, [&](Reader &reader) { return reader.map(1, wanted); });
}

} // namespace cloud
