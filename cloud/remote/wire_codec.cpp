/*
 * Translates documents, queries, mutations, change lists and errors to and from JSON, for both
 * ends of the connection. Field maps go through ValueCodec to bytes and then to base64, so typed
 * values never have to fit JSON's own types; a single value travels as a map with one key. Write
 * sentinels are lifted out of the data before that step and put back after decoding. Decoding
 * checks shape and range as it goes and reports a bad message as an invalid-argument exception
 * through one helper, while error replies are read leniently. Documents and change lists can also
 * be written straight to JSON text, which must keep the same shape as the object encoders because
 * the same decoders read both.
 */
#include "cloud/remote/wire_codec.h"

#include "cloud/documents/field_value.h"
#include "cloud/documents/document_constants.h"
#include "cloud/documents/value_codec.h"

#include <QJsonDocument>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace cloud {

namespace {

// Being noreturn, it can end a catch block or a failed check in a function that returns a value,
// with no dummy return after it.
[[noreturn]] void malformed()
{
    throw BackEndException(documents::kPlugin, codes::kInvalidArgument, QStringLiteral("The message is malformed."));
}

// A missing key yields an undefined QJsonValue, which is not an object, so an absent required
// object is refused here too. Qt's toObject alone would quietly give an empty one.
QJsonObject object(const QJsonValue &json)
{
    if (!json.isObject())
        malformed();
    return json.toObject();
}

// Const, so that a loop over it does not copy the whole array out of the request it shares.
const QJsonArray array(const QJsonValue &json)
{
    if (!json.isArray())
        malformed();
    return json.toArray();
}

// Without the check, toString would turn a number or a missing key into an empty string and the
// mistake would pass unnoticed.
QString string(const QJsonValue &json)
{
    if (!json.isString())
        malformed();
    return json.toString();
}

// 64-bit integers travel as strings: a JSON number loses precision above 2^53.
QJsonValue encodeInteger(qint64 value)
{
    return QString::number(value);
}

// A client's number is checked before anything computes with it: casting NaN, an infinity or
// 1e308 to an integer is undefined, and a huge value overflows the arithmetic it feeds.
qint64 decodeInteger(const QJsonValue &json)
{
    // Both forms are accepted: a JSON number within the exact range, or the decimal string that
    // encodeInteger writes.
    if (json.isDouble()) {
        const double number = json.toDouble();
        // Whole numbers a double holds exactly; beyond 2^53 they travel as strings.
        constexpr double kExact = 9007199254740992.0;
        // The finite test comes first, then wholeness, then range: 3.5 fails because its
        // truncation is 3, and 1e308 fails on size. Only then is the cast below defined.
        if (!std::isfinite(number) || number != std::trunc(number) || std::fabs(number) > kExact)
            malformed();
        return qint64(number);
    }
    bool ok = false;
    // toLongLong clears ok for empty text, for trailing characters as in "12x", and for a number
    // outside 64 bits, so an overflow is refused rather than wrapped.
    const qint64 value = string(json).toLongLong(&ok);
    if (!ok)
        malformed();
    return value;
}

// A small whole number (an enumeration, an index) that must lie within [low, high].
int decodeSmallInteger(const QJsonValue &json, int low, int high)
{
    // Stricter than decodeInteger, which would also accept a string: enumerations and indexes are
    // written as JSON numbers.
    if (!json.isDouble())
        malformed();
    const qint64 value = decodeInteger(json);
    // Compared while still 64 bits wide, so a value such as 4294967296 is refused instead of being
    // cut down to 0 by the cast to int.
    if (value < low || value > high)
        malformed();
    return int(value);
}

QByteArray base64(const QJsonValue &json)
{
    // The abort option makes a stray character an error; by default Qt skips it and returns
    // whatever bytes the rest decodes to.
    const auto result = QByteArray::fromBase64Encoding(string(json).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        malformed();
    return *result;
}

// The codec's own BackEndException is replaced by the common one, so the sender gets the same
// answer whether the base64 or the bytes inside it were wrong.
MapValue decodeCodecFields(const QByteArray &bytes)
{
    try {
        return ValueCodec::decodeFields(bytes.constData(), bytes.size());
    } catch (const BackEndException &) {
        malformed();
    }
}

// The sentinels of a write's data travel beside it: the codec keeps only stored values. Each is
// taken out at its place in the nested maps and put back there on the other side.
void extractSentinels(MapValue &fields, QStringList &at, QJsonArray &out)
{
    // There is no increment in the loop header: erase already returns the next entry, and only the
    // branch that keeps an entry steps forward.
    for (auto it = fields.begin(); it != fields.end();) {
        // One path list is shared by the whole recursion, pushed here and popped at the end of the
        // body. With {a: {b: sentinel, c: 1}} the sentinel is recorded at [a, b] and {a: {c: 1}}
        // remains.
        at.append(it->first);
        if (it->second.isSentinel()) {
            const FieldValue &sentinel = *it->second.sentinel();
            // The operand and elements go through encodeValue, which refuses sentinels, so one
            // sentinel cannot carry another.
            QJsonObject entry{{QStringLiteral("at"), QJsonArray::fromStringList(at)},
                              {QStringLiteral("kind"), int(sentinel.kind())},
                              {QStringLiteral("operand"), WireCodec::encodeValue(sentinel.operand())}};
            QJsonArray elements;
            for (const Value &element : sentinel.elements())
                elements.append(WireCodec::encodeValue(element));
            entry.insert(QStringLiteral("elements"), elements);
            out.append(entry);
            it = fields.erase(it);
        } else {
            if (it->second.isMap()) {
                // The nested map is worked on as a copy and stored back. It stays in place even
                // when it ends up empty, because insertAt needs to find a map at each step of the
                // path.
                MapValue nested = it->second.toMap();
                extractSentinels(nested, at, out);
                it->second = Value(std::move(nested));
            }
            ++it;
        }
        // Must run on both branches, or the names of earlier siblings would pile up in the paths
        // recorded after them.
        at.removeLast();
    }
}

// Walks one segment per call and sets the value at the last one. For [a, b] the first call finds
// map a, the second sets b in a copy of it, and the copy is then stored back. The path must not be
// empty; decodeWriteFields checks that first.
void insertAt(MapValue &fields, const QStringList &at, int index, Value value)
{
    if (index == at.size() - 1) {
        // Assignment replaces what is already there, so if two entries name the same place the
        // later one wins.
        fields[at[index]] = std::move(value);
        return;
    }
    // Parent maps are not created on the way: the encoder leaves them in the data, so a missing
    // one means the path does not belong to these fields.
    const auto found = fields.find(at[index]);
    if (found == fields.end() || !found->second.isMap())
        malformed();
    MapValue nested = found->second.toMap();
    insertAt(nested, at, index + 1, std::move(value));
    found->second = Value(std::move(nested));
}

Value decodeSentinel(const QJsonObject &entry)
{
    // The kind is checked against the two ends of the accepted range before it is cast to the
    // enumeration. A kind added outside those ends is refused until the bounds here are changed.
    const int kind = decodeSmallInteger(entry.value(QStringLiteral("kind")), int(FieldValue::Kind::ServerTimestamp), int(FieldValue::Kind::Delete));
    ArrayValue elements;
    for (const QJsonValue &element : array(entry.value(QStringLiteral("elements"))))
        elements.push_back(WireCodec::decodeValue(element));
    return Value(std::make_shared<const FieldValue>(FieldValue::Kind(kind), WireCodec::decodeValue(entry.value(QStringLiteral("operand"))),
                                                    std::move(elements)));
}

// Fields that may hold sentinels: {"fields": codec bytes, "sentinels": [...]}.
QJsonObject encodeWriteFields(MapValue fields)
{
    // The fields parameter is a copy, so taking sentinels out leaves the caller's mutation whole
    // and it can be encoded again.
    QJsonArray sentinels;
    QStringList at;
    // Has to come before encodeFields, which is given only what is left once the sentinels are
    // out.
    extractSentinels(fields, at, sentinels);
    return {{QStringLiteral("fields"), WireCodec::encodeFields(fields)}, {QStringLiteral("sentinels"), sentinels}};
}

MapValue decodeWriteFields(const QJsonValue &json)
{
    const QJsonObject obj = object(json);
    MapValue fields = WireCodec::decodeFields(obj.value(QStringLiteral("fields")));
    for (const QJsonValue &entry : array(obj.value(QStringLiteral("sentinels")))) {
        const QJsonObject sentinel = object(entry);
        const QStringList at = sentinel.value(QStringLiteral("at")).toVariant().toStringList();
        // An absent path converts to an empty list, and insertAt would have no segment to index.
        if (at.isEmpty())
            malformed();
        insertAt(fields, at, 0, decodeSentinel(sentinel));
    }
    return fields;
}

// A name's position is its operator's number: encodeQuery indexes with the enumerator and
// decodeQuery casts the position back, so "==" at position 2 stands for the operator with value 2.
// The assertion below compares only the count; the order has to be kept by hand.
const QString kOperatorNames[] = {QStringLiteral("<"),  QStringLiteral("<="), QStringLiteral("=="),
                                  QStringLiteral("!="), QStringLiteral(">="), QStringLiteral(">"),
                                  QStringLiteral("array-contains"), QStringLiteral("array-contains-any"),
                                  QStringLiteral("in"), QStringLiteral("not-in"), QStringLiteral("text-contains")};
static_assert(std::size(kOperatorNames) == size_t(QueryDefinition::Operator::ContainsText) + 1, "every operator has a wire name");

QJsonObject encodeBound(const QueryDefinition::Bound &bound)
{
    QJsonArray position;
    for (const Value &value : bound.position)
        position.append(WireCodec::encodeValue(value));
    return {{QStringLiteral("position"), position}, {QStringLiteral("inclusive"), bound.inclusive}};
}

QueryDefinition::Bound decodeBound(const QJsonValue &json)
{
    const QJsonObject obj = object(json);
    QueryDefinition::Bound bound;
    for (const QJsonValue &value : array(obj.value(QStringLiteral("position"))))
        bound.position.push_back(WireCodec::decodeValue(value));
    // A bound without the flag counts as inclusive.
    bound.inclusive = obj.value(QStringLiteral("inclusive")).toBool(true);
    return bound;
}

// A path that does not parse is reported as a malformed message instead of with the parser's own
// error. Callers still check whether it names a document or a collection where that matters.
ResourcePath decodePath(const QJsonValue &json)
{
    try {
        return ResourcePath::parse(string(json));
    } catch (const BackEndException &) {
        malformed();
    }
}

// Text JSON carries as it is: printable ASCII without a quote or a backslash.
bool plainJsonText(const QString &text)
{
    // Control characters, quotes, backslashes and anything from 0x80 up fail the test, as they
    // need an escape or more than one byte. Empty text passes.
    return std::all_of(text.begin(), text.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return u >= 0x20 && u < 0x80 && u != u'"' && u != u'\\';
    });
}

// Writes plain text (see plainJsonText) a byte per character; past its end.
char *putPlainText(char *o, const QString &text)
{
    // Valid only for text that passed plainJsonText, since the cast keeps just one byte of each
    // character. The caller must have made room for text.size() bytes.
    for (QChar c : text)
        *o++ = char(c.unicode());
    return o;
}

// A literal's characters, without its terminating zero; past its end.
template <size_t N>
char *putLiteral(char *o, const char (&text)[N])
{
    // N counts the terminating zero: the literal ,"version": has 11 characters and N is 12, so 11
    // bytes are copied.
    std::memcpy(o, text, N - 1);
    return o + N - 1;
}

// A JSON string as Qt's writer puts it, where it is not plain text (see plainJsonText): escapes and
// non-ASCII text come out exactly as they always have.
QByteArray quotedByQt(const QString &text)
{
    // A QJsonDocument holds an array or an object, not a bare string, so the text is wrapped in an
    // array and the brackets are sliced off: ["a\"b"] becomes "a\"b". The compact format adds no
    // spaces that would upset the count.
    const QByteArray quoted = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return quoted.sliced(1, quoted.size() - 2);
}

// What encodeInteger gives, as JSON text (at most 22 bytes); past its end.
char *putIntegerText(char *o, qint64 value)
{
    *o++ = '"';
    // The longest value, -9223372036854775808, has exactly 20 characters, so the conversion cannot
    // run out of room and its error code is not looked at.
    o = std::to_chars(o, o + 20, value).ptr;
    *o++ = '"';
    return o;
}
// Twenty characters for the longest number plus its two quotes.
constexpr qsizetype kMaxIntegerText = 22;

constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The two base64 characters of every 12 bits: a reply's stored fields are most of its bytes, and
// a look-up per pair of characters halves the work of one per character.
constexpr std::array<std::array<char, 2>, 4096> kBase64Pairs = [] {
    std::array<std::array<char, 2>, 4096> pairs{};
    // The upper six bits pick the first character and the lower six the second: entry 65 is 1 and
    // 1, giving "BB". The table is built at compile time.
    for (size_t i = 0; i < pairs.size(); ++i)
        pairs[i] = {kBase64Alphabet[i >> 6], kBase64Alphabet[i & 63]};
    return pairs;
}();

// Rounds up to whole groups of three bytes: 0 bytes take 0 characters, 3 take 4, and 4 take 8.
constexpr qsizetype base64Size(qsizetype size)
{
    return (size + 2) / 3 * 4;
}

// Standard base64 with padding, as QByteArray::toBase64 writes it; past its end.
char *putBase64(char *o, const char *data, qsizetype size)
{
    // Plain char may be signed; a byte of 0xff would then widen with its upper bits set and spill
    // into its neighbours in n.
    const auto *in = reinterpret_cast<const uchar *>(data);
    qsizetype i = 0;
    for (; i + 3 <= size; i += 3) {
        // Three bytes make 24 bits, looked up as two halves of 12. "Man" is 0x4d616e: 0x4d6 gives
        // "TW" and 0x16e gives "Fu".
        const quint32 n = (quint32(in[i]) << 16) | (quint32(in[i + 1]) << 8) | quint32(in[i + 2]);
        std::memcpy(o, kBase64Pairs[n >> 12].data(), 2);
        std::memcpy(o + 2, kBase64Pairs[n & 0xfff].data(), 2);
        o += 4;
    }
    // One or two bytes are left over, and missing ones count as zero bits: "M" becomes "TQ==" and
    // "Ma" becomes "TWE=".
    if (i < size) {
        const bool two = i + 1 < size;
        const quint32 n = (quint32(in[i]) << 16) | (two ? quint32(in[i + 1]) << 8 : 0);
        *o++ = kBase64Alphabet[n >> 18];
        *o++ = kBase64Alphabet[(n >> 12) & 63];
        *o++ = two ? kBase64Alphabet[(n >> 6) & 63] : '=';
        *o++ = '=';
    }
    return o;
}

// Both tables are indexed by enumerator when encoding and searched when decoding, with the
// position cast back. Entries must therefore follow the order of ListenerHub::ChangeType and
// Mutation::Kind, and a new enumerator needs its name at the matching place.
const QString kChangeNames[] = {QStringLiteral("added"), QStringLiteral("modified"), QStringLiteral("removed")};
const QString kKindNames[] = {QStringLiteral("set"), QStringLiteral("update"), QStringLiteral("delete"), QStringLiteral("verify")};

} // namespace

QJsonValue WireCodec::encodeFields(const MapValue &fields)
{
    return QString::fromLatin1(ValueCodec::encodeFields(fields).toBase64());
}

MapValue WireCodec::decodeFields(const QJsonValue &json)
{
    return decodeCodecFields(base64(json));
}

// The codec works on whole field maps, so a lone value is wrapped under the key "v"; decodeValue
// unwraps it.
QJsonValue WireCodec::encodeValue(const Value &value)
{
    if (value.isSentinel())
        malformed(); // only inside a write's data, where encodeWriteFields takes them out
    return encodeFields(MapValue{{QStringLiteral("v"), value}});
}

Value WireCodec::decodeValue(const QJsonValue &json)
{
    const MapValue map = decodeFields(json);
    const auto found = map.find(QStringLiteral("v"));
    // Exactly the one key that encodeValue writes is accepted; extra keys are refused rather than
    // dropped.
    if (map.size() != 1 || found == map.end())
        malformed();
    return found->second;
}

// Sent as a list of segments, not as joined text, so no separator inside a segment needs escaping.
QJsonArray WireCodec::encodeFieldPath(const FieldPath &field)
{
    return QJsonArray::fromStringList(field.segments());
}

FieldPath WireCodec::decodeFieldPath(const QJsonValue &json)
{
    QStringList segments;
    for (const QJsonValue &segment : array(json))
        segments.append(string(segment));
    if (segments.isEmpty())
        malformed();
    // The document-id path is recognised by its segments and taken from its own factory instead of
    // being built from the list like an ordinary field.
    if (segments == FieldPath::documentId().segments())
        return FieldPath::documentId();
    return FieldPath(segments);
}

// appendDocumentText writes this same object directly as text, so a key added or changed here has
// to change there and in decodeDocument as well.
QJsonObject WireCodec::encodeDocument(const StoredDocument &doc)
{
    return {{QStringLiteral("path"), doc.path.toString()},
            {QStringLiteral("fields"), encodeFields(doc.fields)},
            {QStringLiteral("createTime"), encodeInteger(doc.createTime.microsecondsSinceEpoch())},
            {QStringLiteral("updateTime"), encodeInteger(doc.updateTime.microsecondsSinceEpoch())},
            {QStringLiteral("version"), encodeInteger(doc.version)},
            {QStringLiteral("createdBy"), doc.createdBy}};
}

StoredDocument WireCodec::decodeDocument(const QJsonValue &json)
{
    const QJsonObject obj = object(json);
    StoredDocument doc;
    doc.path = decodePath(obj.value(QStringLiteral("path")));
    doc.fields = decodeFields(obj.value(QStringLiteral("fields")));
    doc.createTime = Timestamp::fromMicrosecondsSinceEpoch(decodeInteger(obj.value(QStringLiteral("createTime"))));
    doc.updateTime = Timestamp::fromMicrosecondsSinceEpoch(decodeInteger(obj.value(QStringLiteral("updateTime"))));
    doc.version = decodeInteger(obj.value(QStringLiteral("version")));
    // The one lenient field: a missing creator reads as empty, while a missing path, time, version
    // or field map is refused.
    doc.createdBy = obj.value(QStringLiteral("createdBy")).toString();
    return doc;
}

QJsonValue WireCodec::encodeOptionalDocument(const std::optional<StoredDocument> &doc)
{
    return doc ? QJsonValue(encodeDocument(*doc)) : QJsonValue(QJsonValue::Null);
}

std::optional<StoredDocument> WireCodec::decodeOptionalDocument(const QJsonValue &json)
{
    // A null and an absent key both mean no document. Anything else has to decode as a full
    // document.
    if (json.isNull() || json.isUndefined())
        return std::nullopt;
    return decodeDocument(json);
}

QJsonArray WireCodec::encodeDocuments(const std::vector<StoredDocument> &docs)
{
    QJsonArray out;
    for (const StoredDocument &doc : docs)
        out.append(encodeDocument(doc));
    return out;
}

// One bad entry throws and discards the whole list, so a caller never gets part of it.
std::vector<StoredDocument> WireCodec::decodeDocuments(const QJsonValue &json)
{
    std::vector<StoredDocument> docs;
    for (const QJsonValue &doc : array(json))
        docs.push_back(decodeDocument(doc));
    return docs;
}

QJsonObject WireCodec::encodeQuery(const QueryDefinition &query)
{
    QJsonArray filters;
    for (const QueryDefinition::Filter &filter : query.filters) {
        filters.append(QJsonObject{{QStringLiteral("field"), encodeFieldPath(filter.field)},
                                   {QStringLiteral("op"), kOperatorNames[int(filter.op)]},
                                   {QStringLiteral("value"), encodeValue(filter.value)}});
    }
    QJsonArray orderBy;
    for (const QueryDefinition::Order &order : query.orderBy)
        orderBy.append(QJsonObject{{QStringLiteral("field"), encodeFieldPath(order.field)}, {QStringLiteral("desc"), order.descending}});
    QJsonObject out{{QStringLiteral("collection"), query.collection.toString()},
                    {QStringLiteral("filters"), filters},
                    {QStringLiteral("orderBy"), orderBy},
                    {QStringLiteral("limitLast"), query.limitType == QueryDefinition::LimitType::Last}};
    // The limit and the bounds are written only when set; decodeQuery tests for the key, so
    // leaving it out is how "none" travels.
    if (query.limit)
        out.insert(QStringLiteral("limit"), encodeInteger(*query.limit));
    if (query.startAt)
        out.insert(QStringLiteral("startAt"), encodeBound(*query.startAt));
    if (query.endAt)
        out.insert(QStringLiteral("endAt"), encodeBound(*query.endAt));
    return out;
}

QueryDefinition WireCodec::decodeQuery(const QJsonValue &json)
{
    const QJsonObject obj = object(json);
    QueryDefinition query;
    query.collection = decodePath(obj.value(QStringLiteral("collection")));
    // A path that parses may still name a document, which cannot be queried as a collection.
    if (!query.collection.isCollection())
        malformed();
    for (const QJsonValue &entry : array(obj.value(QStringLiteral("filters")))) {
        const QJsonObject filter = object(entry);
        QueryDefinition::Filter decoded;
        decoded.field = decodeFieldPath(filter.value(QStringLiteral("field")));
        // A missing operator, or one that is not a string, reads as empty text, matches no name
        // and is refused below.
        const auto op = std::find(std::begin(kOperatorNames), std::end(kOperatorNames), filter.value(QStringLiteral("op")).toString());
        if (op == std::end(kOperatorNames))
            malformed();
        decoded.op = QueryDefinition::Operator(op - std::begin(kOperatorNames));
        decoded.value = decodeValue(filter.value(QStringLiteral("value")));
        query.filters.push_back(std::move(decoded));
    }
    for (const QJsonValue &entry : array(obj.value(QStringLiteral("orderBy")))) {
        const QJsonObject order = object(entry);
        query.orderBy.push_back({decodeFieldPath(order.value(QStringLiteral("field"))), order.value(QStringLiteral("desc")).toBool()});
    }
    if (obj.contains(QStringLiteral("limit"))) {
        query.limit = decodeInteger(obj.value(QStringLiteral("limit")));
        // Zero, negative and oversized limits are refused, with a message that states the range
        // because the message itself was well formed.
        if (*query.limit < 1 || *query.limit > documents::kMaxQueryLimit)
            throw BackEndException(documents::kPlugin, codes::kInvalidArgument,
                                    QStringLiteral("A query's limit lies between 1 and %1.").arg(documents::kMaxQueryLimit));
    }
    // Without the flag the limit counts from the start of the order, and likewise an order entry
    // without "desc" is ascending.
    query.limitType = obj.value(QStringLiteral("limitLast")).toBool() ? QueryDefinition::LimitType::Last : QueryDefinition::LimitType::First;
    if (obj.contains(QStringLiteral("startAt")))
        query.startAt = decodeBound(obj.value(QStringLiteral("startAt")));
    if (obj.contains(QStringLiteral("endAt")))
        query.endAt = decodeBound(obj.value(QStringLiteral("endAt")));
    return query;
}

QJsonObject WireCodec::encodeMutation(const Mutation &mutation)
{
    QJsonObject out{{QStringLiteral("kind"), kKindNames[int(mutation.kind)]}, {QStringLiteral("path"), mutation.path.toString()}};
    // Besides kind and path, a mutation carries only what its kind uses; a delete has nothing
    // more.
    switch (mutation.kind) {
    case Mutation::Kind::Set:
        out.insert(QStringLiteral("data"), encodeWriteFields(mutation.data));
        // The key is present whenever a mask is set, even an empty one. The decoder thus keeps "no
        // mask" and "a mask of no fields" apart.
        if (mutation.mergeMask) {
            QJsonArray mask;
            for (const FieldPath &field : *mutation.mergeMask)
                mask.append(encodeFieldPath(field));
            out.insert(QStringLiteral("merge"), mask);
        }
        break;
    case Mutation::Kind::Update: {
        QJsonArray updates;
        for (const auto &[field, value] : mutation.updates) {
            // An update's value may itself be a sentinel, which encodeValue refuses, so it is
            // wrapped as a one-key map and sent as write fields. A sentinel then appears in the
            // list at ["v"], beside an empty map.
            updates.append(QJsonObject{{QStringLiteral("field"), encodeFieldPath(field)},
                                       {QStringLiteral("value"), encodeWriteFields(MapValue{{QStringLiteral("v"), value}})}});
        }
        out.insert(QStringLiteral("updates"), updates);
        break;
    }
    case Mutation::Kind::Delete:
        break;
    case Mutation::Kind::Verify:
        out.insert(QStringLiteral("version"), encodeInteger(mutation.expectedVersion));
        break;
    }
    return out;
}

Mutation WireCodec::decodeMutation(const QJsonValue &json)
{
    const QJsonObject obj = object(json);
    Mutation mutation;
    const auto kind = std::find(std::begin(kKindNames), std::end(kKindNames), obj.value(QStringLiteral("kind")).toString());
    if (kind == std::end(kKindNames))
        malformed();
    mutation.kind = Mutation::Kind(kind - std::begin(kKindNames));
    mutation.path = decodePath(obj.value(QStringLiteral("path")));
    // Writes address documents, so a path to a collection is refused before the kind's own data is
    // read.
    if (!mutation.path.isDocument())
        malformed();
    switch (mutation.kind) {
    case Mutation::Kind::Set:
        mutation.data = decodeWriteFields(obj.value(QStringLiteral("data")));
        if (obj.contains(QStringLiteral("merge"))) {
            std::vector<FieldPath> mask;
            for (const QJsonValue &field : array(obj.value(QStringLiteral("merge"))))
                mask.push_back(decodeFieldPath(field));
            mutation.mergeMask = std::move(mask);
        }
        break;
    case Mutation::Kind::Update:
        for (const QJsonValue &entry : array(obj.value(QStringLiteral("updates")))) {
            const QJsonObject update = object(entry);
            const MapValue wrapped = decodeWriteFields(update.value(QStringLiteral("value")));
            const auto found = wrapped.find(QStringLiteral("v"));
            // By now decodeWriteFields has put any sentinel back under "v", so a plain value and a
            // sentinel both leave exactly one key.
            if (wrapped.size() != 1 || found == wrapped.end())
                malformed();
            mutation.updates.emplace_back(decodeFieldPath(update.value(QStringLiteral("field"))), found->second);
        }
        break;
    case Mutation::Kind::Delete:
        break;
    case Mutation::Kind::Verify:
        mutation.expectedVersion = decodeInteger(obj.value(QStringLiteral("version")));
        break;
    }
    return mutation;
}

// The array keeps the order of the mutations, and decodeMutations reads them back in that order.
QJsonArray WireCodec::encodeMutations(const std::vector<Mutation> &mutations)
{
    QJsonArray out;
    for (const Mutation &mutation : mutations)
        out.append(encodeMutation(mutation));
    return out;
}

std::vector<Mutation> WireCodec::decodeMutations(const QJsonValue &json)
{
    std::vector<Mutation> mutations;
    for (const QJsonValue &mutation : array(json))
        mutations.push_back(decodeMutation(mutation));
    return mutations;
}

// The indexes go out as JSON numbers, not strings, because decodeChanges reads them with
// decodeSmallInteger.
QJsonArray WireCodec::encodeChanges(const std::vector<ListenerHub::Change> &changes)
{
    QJsonArray out;
    for (const ListenerHub::Change &change : changes) {
        out.append(QJsonObject{{QStringLiteral("type"), kChangeNames[int(change.type)]},
                               {QStringLiteral("doc"), encodeDocument(change.document)},
                               {QStringLiteral("oldIndex"), change.oldIndex},
                               {QStringLiteral("newIndex"), change.newIndex}});
    }
    return out;
}

QByteArray WireCodec::encodeDocumentText(const StoredDocument &doc)
{
    QByteArray out;
    appendDocumentText(out, doc);
    return out;
}

// Works out an upper bound of the document's size, grows the buffer once, writes through a raw
// pointer and cuts off the slack. Text already in out is kept. If storedFields is given it must
// hold the codec's bytes for the fields, before base64; doc.fields is then not read.
void WireCodec::appendDocumentText(QByteArray &out, const StoredDocument &doc, const QByteArray *storedFields)
{
    const QByteArray encoded = storedFields ? QByteArray() : ValueCodec::encodeFields(doc.fields);
    // Refers to one of two arrays without copying; the encoded one is a named local so that it
    // lives until the bytes are written.
    const QByteArray &fields = storedFields ? *storedFields : encoded;
    // Paths and uids are plain text, written a byte per character; anything else goes through
    // Qt's writer first, so the room the document takes is known before it is written.
    const bool plainCreator = plainJsonText(doc.createdBy);
    const QByteArray creator = plainCreator ? QByteArray() : quotedByQt(doc.createdBy);
    const QStringList &segments = doc.path.segments();
    const bool plainPath = std::all_of(segments.begin(), segments.end(), plainJsonText);
    const QByteArray path = plainPath ? QByteArray() : quotedByQt(doc.path.toString());
    qsizetype pathSize = path.size();
    if (plainPath) {
        // Two quotes and a slash between segments: "users" and "ab" need 2 + 1 + 5 + 2 = 10 bytes.
        // The max keeps an empty path from counting minus one slash.
        pathSize = 2 + std::max<qsizetype>(segments.size() - 1, 0);
        for (const QString &segment : segments)
            pathSize += segment.size();
    }
    constexpr char kCreateTime[] = "{\"createTime\":";
    constexpr char kCreatedBy[] = ",\"createdBy\":";
    // The opening quote of the base64 text belongs to this literal and the closing one to kPath;
    // base64 has no characters that need escaping.
    constexpr char kFields[] = ",\"fields\":\"";
    constexpr char kPath[] = "\",\"path\":";
    constexpr char kUpdateTime[] = ",\"updateTime\":";
    constexpr char kVersion[] = ",\"version\":";
    // Must be at least what is written below, as the writers do not check for the end. Each sizeof
    // includes a terminating zero and integers count at their longest, so it is usually too large;
    // the final 1 is for the closing brace. A new key needs its share here.
    const qsizetype room = qsizetype(sizeof kCreateTime + sizeof kCreatedBy + sizeof kFields + sizeof kPath + sizeof kUpdateTime
                                     + sizeof kVersion)
                           + 3 * kMaxIntegerText + (plainCreator ? doc.createdBy.size() + 2 : creator.size()) + base64Size(fields.size())
                           + pathSize + 1;
    const qsizetype start = out.size();
    out.resize(start + room);
    // Taken after the resize, which may move the buffer.
    char *const begin = out.data();
    char *o = begin + start;
    // The keys in the order QJsonObject keeps them.
    o = putLiteral(o, kCreateTime);
    o = putIntegerText(o, doc.createTime.microsecondsSinceEpoch());
    o = putLiteral(o, kCreatedBy);
    if (plainCreator) {
        *o++ = '"';
        o = putPlainText(o, doc.createdBy);
        *o++ = '"';
    } else {
        o = std::copy(creator.begin(), creator.end(), o);
    }
    o = putLiteral(o, kFields);
    o = putBase64(o, fields.constData(), fields.size());
    o = putLiteral(o, kPath);
    if (plainPath) {
        *o++ = '"';
        for (qsizetype i = 0; i < segments.size(); ++i) {
            if (i > 0)
                *o++ = '/';
            o = putPlainText(o, segments[i]);
        }
        *o++ = '"';
    } else {
        o = std::copy(path.begin(), path.end(), o);
    }
    o = putLiteral(o, kUpdateTime);
    o = putIntegerText(o, doc.updateTime.microsecondsSinceEpoch());
    o = putLiteral(o, kVersion);
    o = putIntegerText(o, doc.version);
    *o++ = '}';
    // Drops the unused room, so that the text ends at the closing brace and further text can be
    // appended directly.
    out.truncate(o - begin);
}

// Valid text is handed back unchanged. Otherwise the round trip through QString replaces each
// broken sequence with the Unicode replacement character, so the result is always valid UTF-8.
QByteArray WireCodec::validText(QByteArray utf8)
{
    if (Q_LIKELY(utf8.isValidUtf8()))
        return utf8;
    return QString::fromUtf8(utf8).toUtf8();
}

// The text counterpart of encodeChanges, with keys in the sorted order QJsonObject uses. The
// callback must return a complete JSON object for the document, since its result is inserted as it
// is; this lets the caller supply text it already has.
QByteArray WireCodec::encodeChangesText(const std::vector<ListenerHub::Change> &changes,
                                        const std::function<QByteArray(const StoredDocument &)> &documentText)
{
    QByteArray out("[");
    for (const ListenerHub::Change &change : changes) {
        // Only the opening bracket is there before the first change, so a longer buffer means a
        // comma is due.
        if (out.size() > 1)
            out += ',';
        out += "{\"doc\":" + documentText(change.document) + ",\"newIndex\":" + QByteArray::number(change.newIndex)
               + ",\"oldIndex\":" + QByteArray::number(change.oldIndex) + ",\"type\":\"" + kChangeNames[int(change.type)].toLatin1() + "\"}";
    }
    out += ']';
    return out;
}

std::vector<ListenerHub::Change> WireCodec::decodeChanges(const QJsonValue &json)
{
    std::vector<ListenerHub::Change> changes;
    for (const QJsonValue &entry : array(json)) {
        const QJsonObject obj = object(entry);
        const auto type = std::find(std::begin(kChangeNames), std::end(kChangeNames), obj.value(QStringLiteral("type")).toString());
        if (type == std::end(kChangeNames))
            malformed();
        // Indexes may go down to -1 but no lower, matching the int fields they are stored in at
        // the upper end.
        changes.push_back({ListenerHub::ChangeType(type - std::begin(kChangeNames)), decodeDocument(obj.value(QStringLiteral("doc"))),
                           decodeSmallInteger(obj.value(QStringLiteral("oldIndex")), -1, std::numeric_limits<int>::max()),
                           decodeSmallInteger(obj.value(QStringLiteral("newIndex")), -1, std::numeric_limits<int>::max())});
    }
    return changes;
}

// The plugin name is not sent; the receiving side passes its own to decodeError.
QJsonObject WireCodec::encodeError(const BackEndException &error)
{
    return {{QStringLiteral("code"), error.code()}, {QStringLiteral("message"), error.message()}};
}

// A fixed text, so nothing about the actual failure reaches the client. decodeError falls back to
// the same code and message.
QJsonObject WireCodec::internalError()
{
    return {{QStringLiteral("code"), QString::fromLatin1(codes::kInternal)},
            {QStringLiteral("message"), QStringLiteral("The server could not complete the request.")}};
}

BackEndException WireCodec::decodeError(const QString &plugin, const QJsonValue &json)
{
    // Uses Qt's lenient conversion instead of object(), so a broken error reply still ends as an
    // error to report and does not throw a different one from here. The exception is returned, and
    // throwing it is up to the caller.
    const QJsonObject obj = json.toObject();
    QString code = obj.value(QStringLiteral("code")).toString();
    QString message = obj.value(QStringLiteral("message")).toString();
    // Without a code the message is replaced too, even if one was sent.
    if (code.isEmpty()) {
        code = QString::fromLatin1(codes::kInternal);
        message = QStringLiteral("The server could not complete the request.");
    }
    return BackEndException(plugin, code, message);
}

} // namespace cloud
