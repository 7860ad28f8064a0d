/*
 * Exercises the wire codec by turning mutations, queries and stored documents into JSON and back,
 * and by feeding it values it must refuse. Round-trip tests build an object in memory, encode it,
 * decode the result and compare, while refusal tests hand JSON straight to the decoder and look at
 * the code of the BackEndException it throws. The later tests compare two routes to the same
 * document text: the object form serialized by Qt, and the text appended directly, with or without
 * the stored field bytes. They share a table of documents full of edge values, and it also
 * supplies the bytes that the partial decoding test cuts and damages.
 */
#include "cloud/back_end_exception.h"
#include "cloud/documents/field_value.h"
#include "cloud/documents/document_constants.h"
#include "cloud/documents/mutation_factory.h"
#include "cloud/documents/value_codec.h"
#include "cloud/remote/wire_codec.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using namespace cloud;

namespace {

// The value is wrapped in a one-element array because a QJsonDocument holds only an array or an
// object at its top. NaN and the infinities have no JSON form and are printed as null, so a
// failure message for such a case shows null where the decoder was given the real double.
QByteArray json(const QJsonValue &value)
{
    return QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
}

// The answer points into `fields`, so the look-up walks the map itself: a Value made of a copy
// would be gone before the answer is read.
const FieldValue &sentinelAt(const MapValue &fields, const FieldPath &path)
{
    // The map pointer turns null as soon as a segment is missing or its value is not a map, and
    // from then on found stays null too, so a path that runs too deep ends as not found. For
    // meta.at, the first step finds the map under meta and the second finds the sentinel under at.
    const MapValue *map = &fields;
    const Value *found = nullptr;
    for (const QString &key : path.segments()) {
        const auto it = map ? map->find(key) : MapValue::const_iterator();
        found = map && it != map->end() ? &it->second : nullptr;
        map = found && found->isMap() ? &found->toMap() : nullptr;
    }
    EXPECT_NE(found, nullptr);
    EXPECT_TRUE(found && found->isSentinel());
    return *found->sentinel();
}

} // namespace

// Transforms sit anywhere in a write's data; the codec that stores documents drops them, so they
// must come back at their place and of their kind.
TEST(WireCodecTest, MutationsKeepTheirTransformsAndMasks)
{
    const ResourcePath path = ResourcePath::document(QStringLiteral("tenants/t1/offers/o1"));
    // The increment's operand is 2^63 - 1, which a double would round up to 2^63, so the later
    // comparison fails if the operand passes through floating point. The transforms stand both at
    // the top level and inside meta, where a plain value sits beside one.
    MapValue data{{QStringLiteral("total"), FieldValue::increment(qint64(std::numeric_limits<qint64>::max()))},
                  {QStringLiteral("meta"), Value(MapValue{{QStringLiteral("at"), FieldValue::serverTimestamp()},
                                                          {QStringLiteral("name"), Value(QStringLiteral("Tank"))}})},
                  {QStringLiteral("tags"), FieldValue::arrayUnion({Value(QStringLiteral("a")), Value(1.5)})}};
    Mutation set = MutationFactory::set(path, data, SetOptions::merge());
    const Mutation decodedSet = WireCodec::decodeMutation(WireCodec::encodeMutation(set));
    EXPECT_EQ(decodedSet.kind, Mutation::Kind::Set);
    EXPECT_EQ(decodedSet.path, path);
    // This must be an ASSERT, since the next line dereferences the optional and doing so while it
    // is empty is undefined behaviour.
    ASSERT_TRUE(decodedSet.mergeMask.has_value());
    EXPECT_EQ(*decodedSet.mergeMask, *set.mergeMask);
    EXPECT_EQ(sentinelAt(decodedSet.data, FieldPath::fromDotted(QStringLiteral("total"))).operand(),
              Value(std::numeric_limits<qint64>::max()));
    EXPECT_EQ(sentinelAt(decodedSet.data, FieldPath::fromDotted(QStringLiteral("meta.at"))).kind(), FieldValue::Kind::ServerTimestamp);
    // The plain sibling of the server timestamp has to survive in the same nested map: putting a
    // sentinel back at meta.at must add to that map and not replace it.
    EXPECT_EQ(*Value(decodedSet.data).find(FieldPath::fromDotted(QStringLiteral("meta.name"))), Value(QStringLiteral("Tank")));
    const FieldValue &tags = sentinelAt(decodedSet.data, FieldPath::fromDotted(QStringLiteral("tags")));
    EXPECT_EQ(tags.kind(), FieldValue::Kind::ArrayUnion);
    EXPECT_EQ(tags.elements(), (ArrayValue{Value(QStringLiteral("a")), Value(1.5)}));

    // The first path has two segments, and the first of them contains a dot. Sent as the dotted
    // text a.b.c it would come back as three segments, so the encoding has to keep the segment
    // boundaries.
    const Mutation update = MutationFactory::update(path, {{FieldPath({QStringLiteral("a.b"), QStringLiteral("c")}), FieldValue::deleteField()},
                                                           {FieldPath::fromDotted(QStringLiteral("n")), Value(qint64(7))}});
    const Mutation decodedUpdate = WireCodec::decodeMutation(WireCodec::encodeMutation(update));
    // The size is asserted before the elements are indexed. The updates are compared by position,
    // so their order must survive the trip as well as their content.
    ASSERT_EQ(decodedUpdate.updates.size(), 2u);
    EXPECT_EQ(decodedUpdate.updates[0].first, update.updates[0].first);
    EXPECT_EQ(decodedUpdate.updates[0].second.sentinel()->kind(), FieldValue::Kind::Delete);
    EXPECT_EQ(decodedUpdate.updates[1].second, Value(qint64(7)));

    Mutation verify;
    verify.kind = Mutation::Kind::Verify;
    verify.path = path;
    // Doubles near 2^60 lie 256 apart, so the trailing 3 would vanish if the version were carried
    // as one.
    verify.expectedVersion = (qint64(1) << 60) + 3; // beyond what a JSON number holds exactly
    EXPECT_EQ(WireCodec::decodeMutation(WireCodec::encodeMutation(verify)).expectedVersion, verify.expectedVersion);
}

TEST(WireCodecTest, QueriesAndDocumentsTravelWhole)
{
    QueryDefinition query;
    query.collection = ResourcePath::collection(QStringLiteral("tenants/t1/offers"));
    // The operand is an array that itself holds a null, so a null inside a list has to be told
    // apart from an operand that is absent.
    query.filters.push_back({FieldPath::fromDotted(QStringLiteral("status")), QueryDefinition::Operator::NotIn,
                             Value(ArrayValue{Value(QStringLiteral("draft")), Value()})});
    query.filters.push_back({FieldPath::fromDotted(QStringLiteral("total")), QueryDefinition::Operator::GreaterThanOrEqual, Value(2.5)});
    query.orderBy.push_back({FieldPath::fromDotted(QStringLiteral("total")), true});
    query.orderBy.push_back({FieldPath::documentId(), false});
    query.limit = 20;
    query.limitType = QueryDefinition::LimitType::Last;
    // The bound gives one value for each orderBy entry, in the same order: 9.0 for total and o7
    // for the document id. The trailing false makes it exclusive, which is checked after decoding.
    query.startAt = QueryDefinition::Bound{{Value(9.0), Value(QStringLiteral("o7"))}, false};
    const QJsonObject encoded = WireCodec::encodeQuery(query);
    const QueryDefinition decoded = WireCodec::decodeQuery(encoded);
    // Encoding the decoded query again and comparing the text covers whatever the encoder writes
    // in one step. A part that the encoder left out would be absent from both texts, however, so
    // the checks that follow read some members directly.
    EXPECT_EQ(json(WireCodec::encodeQuery(decoded)), json(encoded));
    EXPECT_TRUE(decoded.orderBy[1].field.isDocumentId());
    EXPECT_EQ(decoded.filters[0].op, QueryDefinition::Operator::NotIn);
    EXPECT_FALSE(decoded.endAt.has_value());
    EXPECT_FALSE(decoded.startAt->inclusive);

    StoredDocument doc;
    doc.path = ResourcePath::document(QStringLiteral("tenants/t1/offers/o1"));
    // The length is passed explicitly because the data begins with a zero byte; without it the
    // constructor would stop there and give an empty array.
    doc.fields = {{QStringLiteral("pdf"), Value::fromBytes(QByteArray("\x00\xff", 2))},
                  {QStringLiteral("when"), Value(Timestamp::fromMicrosecondsSinceEpoch(1700000000123456))}};
    doc.createTime = Timestamp::fromMicrosecondsSinceEpoch(1);
    doc.updateTime = Timestamp::fromMicrosecondsSinceEpoch(1700000000123456);
    doc.version = 42;
    doc.createdBy = QStringLiteral("u1");
    const StoredDocument back = WireCodec::decodeDocument(WireCodec::encodeDocument(doc));
    EXPECT_EQ(back.path, doc.path);
    EXPECT_EQ(back.fields, doc.fields);
    EXPECT_EQ(back.updateTime, doc.updateTime);
    EXPECT_EQ(back.version, 42);
    EXPECT_EQ(back.createdBy, QStringLiteral("u1"));
}

// What a hostile peer sends fails as a plain "invalid-argument", never as a crash or "internal".
TEST(WireCodecTest, MalformedPartsAreRefused)
{
    // Each case breaks at a different point: a value that is no object, an unknown kind, a
    // document path of a single segment, and fields text whose characters lie outside the base64
    // alphabet. In the last one the fields decode to an empty map while a sentinel claims the
    // place x, y, so there is no map x to put it in.
    const QJsonValue cases[] = {
        QJsonValue(QStringLiteral("not an object")),
        QJsonObject{{QStringLiteral("kind"), QStringLiteral("explode")}, {QStringLiteral("path"), QStringLiteral("a/b")}},
        QJsonObject{{QStringLiteral("kind"), QStringLiteral("set")}, {QStringLiteral("path"), QStringLiteral("a")}},
        QJsonObject{{QStringLiteral("kind"), QStringLiteral("set")}, {QStringLiteral("path"), QStringLiteral("a/b")},
                    {QStringLiteral("data"), QJsonObject{{QStringLiteral("fields"), QStringLiteral("!!!")}, {QStringLiteral("sentinels"), QJsonArray()}}}},
        QJsonObject{{QStringLiteral("kind"), QStringLiteral("set")}, {QStringLiteral("path"), QStringLiteral("a/b")},
                    {QStringLiteral("data"), QJsonObject{{QStringLiteral("fields"), WireCodec::encodeFields({})},
                                                         {QStringLiteral("sentinels"), QJsonArray{QJsonObject{{QStringLiteral("at"), QJsonArray{QStringLiteral("x"), QStringLiteral("y")}},
                                                                                                              {QStringLiteral("kind"), 0},
                                                                                                              {QStringLiteral("operand"), WireCodec::encodeValue(Value())},
                                                                                                              {QStringLiteral("elements"), QJsonArray()}}}}}}},
    };
    for (const QJsonValue &malformed : cases) {
        // A decode that returns normally is reported as a failure. An exception of another type is
        // not caught here, so it leaves the loop and fails the test through the framework.
        try {
            WireCodec::decodeMutation(malformed);
            ADD_FAILURE() << json(malformed).constData();
        } catch (const BackEndException &e) {
            EXPECT_EQ(e.code(), QStringLiteral("invalid-argument")) << json(malformed).constData();
        }
    }
}

// Every number a client sends where an integer belongs is checked before anything computes with
// it: a cast of NaN or 1e308 to an integer is undefined, a huge limit overflows a page's window.
TEST(WireCodecTest, IntegersOutOfRangeAreRefused)
{
    // These values reach the decoder as QJsonValue objects and not as text, which is how NaN and
    // the infinities can get there at all. The literal 9223372036854775807.0 rounds to 2^63, one
    // more than a qint64 can hold, and the string 9223372036854775808 is the same number written
    // exactly. The string 12abc catches a parser that stops at the first bad character and keeps
    // the 12.
    const QJsonValue bad[] = {
        QJsonValue(std::numeric_limits<double>::quiet_NaN()),
        QJsonValue(std::numeric_limits<double>::infinity()),
        QJsonValue(-std::numeric_limits<double>::infinity()),
        QJsonValue(1e308),
        QJsonValue(-1e308),
        QJsonValue(9223372036854775807.0),
        QJsonValue(18014398509481984.0), // 2^54: no longer exact as a double
        QJsonValue(1.5),
        QJsonValue(QStringLiteral("1e308")),
        QJsonValue(QStringLiteral("NaN")),
        QJsonValue(QStringLiteral("9223372036854775808")),
        QJsonValue(QStringLiteral("12abc")),
        QJsonValue(true),
        QJsonValue(QJsonValue::Null),
        QJsonValue(QJsonArray{1}),
    };
    // True means that the decoder threw and that the code was the expected one. Both a normal
    // return and a BackEndException with another code give false, so either fails the caller's
    // check.
    const auto refused = [](const std::function<void()> &decode) {
        try {
            decode();
            return false;
        } catch (const BackEndException &e) {
            return e.code() == QStringLiteral("invalid-argument");
        }
    };
    QueryDefinition query;
    query.collection = ResourcePath::collection(QStringLiteral("things"));
    for (const QJsonValue &number : bad) {
        // The query is encoded afresh for each number and is valid apart from the inserted limit,
        // so a refusal can only come from that limit. Inserting replaces the key's value if it is
        // already there.
        QJsonObject limited = WireCodec::encodeQuery(query);
        limited.insert(QStringLiteral("limit"), number);
        EXPECT_TRUE(refused([&] { WireCodec::decodeQuery(limited); })) << json(limited).constData();
        const QJsonObject verify{{QStringLiteral("kind"), QStringLiteral("verify")}, {QStringLiteral("path"), QStringLiteral("a/b")},
                                 {QStringLiteral("version"), number}};
        EXPECT_TRUE(refused([&] { WireCodec::decodeMutation(verify); })) << json(verify).constData();
    }

    // A limit lies within 1..kMaxQueryLimit, as a number or as a string.
    const std::vector<std::pair<QJsonValue, bool>> limits = {
        {QJsonValue(-1), false}, {QJsonValue(0), false}, {QJsonValue(1), true}, {QJsonValue(QStringLiteral("20")), true},
        {QJsonValue(double(documents::kMaxQueryLimit)), true}, {QJsonValue(double(documents::kMaxQueryLimit + 1)), false},
        {QJsonValue(QStringLiteral("9223372036854775807")), false}, {QJsonValue(QStringLiteral("-9223372036854775808")), false},
    };
    // The two accepted ends are 1 and kMaxQueryLimit, and their neighbours 0 and kMaxQueryLimit +
    // 1 are refused. The two longest strings are the largest and smallest qint64: they parse
    // without overflow, so it is the range check that has to turn them down.
    for (const auto &[limit, accepted] : limits) {
        QJsonObject limited = WireCodec::encodeQuery(query);
        limited.insert(QStringLiteral("limit"), limit);
        EXPECT_EQ(!refused([&] { WireCodec::decodeQuery(limited); }), accepted) << json(limited).constData();
    }
    // What fits a 64-bit integer still travels whole as a string.
    const QJsonObject verify{{QStringLiteral("kind"), QStringLiteral("verify")}, {QStringLiteral("path"), QStringLiteral("a/b")},
                             {QStringLiteral("version"), QStringLiteral("9223372036854775807")}};
    // The same digits given as a double are refused above because they round to 2^63. As a string
    // they stay exact and give the largest qint64.
    EXPECT_EQ(WireCodec::decodeMutation(verify).expectedVersion, std::numeric_limits<qint64>::max());
}

namespace {

// Documents with every kind of value the store keeps, the edges of each, and paths and creators
// whose text JSON must escape.
std::vector<StoredDocument> documentTable()
{
    // NaN compares unequal to itself as a double, so the tests that use the table compare encoded
    // bytes or text and not the field maps.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Several entries look alike under a loose comparison and must still stay distinct. Negative
    // zero equals zero but has its sign bit set, and 2^53 + 1 would become 2^53 as a double. An
    // empty string, empty bytes, an empty map and null are four different values. The lone entry
    // starts with a low surrogate that has no partner, which has no valid UTF-8 form, and one
    // nested map uses the empty string as a key.
    const MapValue everyKind{
        {QStringLiteral("null"), Value()},
        {QStringLiteral("no"), Value(false)},
        {QStringLiteral("yes"), Value(true)},
        {QStringLiteral("zero"), Value(qint64(0))},
        {QStringLiteral("big"), Value(std::numeric_limits<qint64>::max())},
        {QStringLiteral("small"), Value(std::numeric_limits<qint64>::min())},
        {QStringLiteral("beyondJson"), Value((qint64(1) << 53) + 1)},
        {QStringLiteral("half"), Value(0.5)},
        {QStringLiteral("negativeZero"), Value(-0.0)},
        {QStringLiteral("nan"), Value(nan)},
        {QStringLiteral("inf"), Value(inf)},
        {QStringLiteral("minusInf"), Value(-inf)},
        {QStringLiteral("tiny"), Value(std::numeric_limits<double>::denorm_min())},
        {QStringLiteral("when"), Value(Timestamp::fromMicrosecondsSinceEpoch(-62135596800000000))},
        {QStringLiteral("now"), Value(Timestamp::fromMicrosecondsSinceEpoch(1700000000123456))},
        {QStringLiteral("text"), Value(QStringLiteral("Tank \"A\" \\ 50 m\u00b3\n\t\u0001\u007f"))},
        {QStringLiteral("unicode"), Value(QString::fromUtf8("Lämpö 🌡️ 温度"))},
        {QStringLiteral("empty"), Value(QString())},
        {QStringLiteral("nul"), Value(QString(QChar(0)) + QStringLiteral("x"))},
        {QStringLiteral("lone"), Value(QString(QChar(0xdc00)) + QStringLiteral("x"))},
        {QStringLiteral("reference"), Value(QStringLiteral("tenants/t1/customers/c1"))},
        {QStringLiteral("bytes"), Value::fromBytes(QByteArray("\x00\xff\x10\x80", 4))},
        {QStringLiteral("noBytes"), Value::fromBytes(QByteArray())},
        {QStringLiteral("list"), Value(ArrayValue{Value(qint64(1)), Value(QStringLiteral("a")), Value(), Value(ArrayValue{}),
                                                  Value(MapValue{{QStringLiteral("x"), Value(2.25)}})})},
        {QString::fromUtf8("ключ \"quoted\""), Value(MapValue{{QStringLiteral("deeper"), Value(MapValue{{QStringLiteral("deepest"), Value(true)}})},
                                                             {QString(), Value(qint64(-1))}})},
        {QStringLiteral("emptyMap"), Value(MapValue{})},
    };
    std::vector<StoredDocument> docs;
    const auto add = [&](const QString &path, const MapValue &fields, const QString &createdBy, qint64 version) {
        StoredDocument doc;
        doc.path = ResourcePath::document(path);
        doc.fields = fields;
        // Version 0 is created exactly at the epoch and the others one microsecond before it, so
        // both zero and a negative time get written.
        doc.createTime = Timestamp::fromMicrosecondsSinceEpoch(version == 0 ? 0 : -1);
        doc.updateTime = Timestamp::fromMicrosecondsSinceEpoch(1700000000123456 + version);
        doc.version = version;
        doc.createdBy = createdBy;
        docs.push_back(doc);
    };
    // This document must stay first: the partial decoding test takes the front of the table and
    // expects to find the fields of everyKind there.
    add(QStringLiteral("tenants/t1/offers/o1"), everyKind, QStringLiteral("u1"), 42);
    add(QStringLiteral("tenants/t1/offers/o2"), {}, QString(), 0);
    add(QString::fromUtf8("tenants/t1/offers/Lämpö \"1\" \\ 🌡️"), {{QStringLiteral("a"), Value(qint64(1))}}, QString::fromUtf8("ü\"\\x"),
        std::numeric_limits<qint64>::max());
    // The creator starts with a high surrogate without its partner, so the directly written text
    // must treat unpaired surrogates the way Qt's JSON writer does.
    add(QStringLiteral("tenants/t1/offers/o3"), {{QStringLiteral("n"), Value(1.0)}}, QString(QChar(0xd800)) + QStringLiteral("lone"),
        std::numeric_limits<qint64>::min());
    // The field's name matters as well as its value: the document text test looks for a field
    // called bom to know which document must not be reported as decoding to itself.
    add(QStringLiteral("tenants/t1/offers/o4"), {{QStringLiteral("bom"), Value(QString(QChar(0xfeff)) + QStringLiteral("x"))}}, QStringLiteral("u1"), 1);
    return docs;
}

} // namespace

// A reply's documents are written straight out, from the stored bytes where they are at hand: the
// text must be what the object form gave, byte for byte, or old clients would read it otherwise.
TEST(WireCodecTest, DocumentTextIsTheObjectsCompactJson)
{
    for (const StoredDocument &doc : documentTable()) {
        SCOPED_TRACE(doc.path.toString().toStdString());
        // The object form serialized by Qt is the reference that both ways of writing the text
        // directly are measured against.
        const QByteArray before = QJsonDocument(WireCodec::encodeDocument(doc)).toJson(QJsonDocument::Compact);
        EXPECT_EQ(WireCodec::encodeDocumentText(doc), before);

        // The stored bytes are carried as they are, beside a document holding only some fields,
        // where they decode to themselves; a text starting with a byte-order mark loses it in
        // decoding, and that is told.
        const QByteArray stored = ValueCodec::encodeFields(doc.fields);
        const bool asStored = ValueCodec::encodeFields(ValueCodec::decodeFields(stored.constData(), stored.size())) == stored;
        EXPECT_EQ(ValueCodec::decodesAsStored(stored.constData(), stored.size()), !doc.fields.count(QStringLiteral("bom")));
        // Only a yes has to be backed by the full round trip below. After a no the stored bytes
        // may not be used for the text, so the rest of the pass does not apply.
        if (!ValueCodec::decodesAsStored(stored.constData(), stored.size()))
            continue;
        EXPECT_TRUE(asStored);
        StoredDocument partial = doc;
        // Asking only for the field a leaves the partial document without fields, except for the
        // one document that has a field of that name. The text can then equal the reference only
        // if the fields are taken from the stored bytes and the remaining members from the
        // document.
        partial.fields = ValueCodec::decodeFields(stored.constData(), stored.size(), {QByteArray("a")});
        // The buffer already holds a bracket and then a first document, so this also shows that
        // appending leaves earlier content alone. The second call gets no stored bytes and has to
        // encode the fields itself.
        QByteArray out("[");
        WireCodec::appendDocumentText(out, partial, &stored);
        out += ',';
        WireCodec::appendDocumentText(out, doc);
        out += ']';
        EXPECT_EQ(out, "[" + before + "," + before + "]");
        EXPECT_EQ(WireCodec::decodeDocument(QJsonDocument::fromJson(before).object()).fields.size(), doc.fields.size());
    }
}

// The fields' bytes in base64 as Qt writes it, whatever their length modulo three and whatever
// the bytes.
TEST(WireCodecTest, StoredBytesOfEveryLengthAndValueAreTheirBase64)
{
    // Lengths 0 to 5 go through the remainders 0, 1 and 2 twice, and 256 is the first length to
    // contain every byte value. As 769 is 3 * 256 + 1 and 256 leaves remainder 1 modulo 3, the
    // repeats of a value fall on all three positions of a base64 group.
    for (const int length : {0, 1, 2, 3, 4, 5, 256, 769}) {
        SCOPED_TRACE(length);
        QByteArray bytes(length, Qt::Uninitialized);
        // The array starts uninitialized, so the loop has to set each byte. The values run down
        // from 255 to 0 and start over at index 256, which puts 255 there again.
        for (int i = 0; i < length; ++i)
            bytes[i] = char(255 - i % 256);
        StoredDocument doc;
        doc.path = ResourcePath::document(QStringLiteral("tenants/t1/offers/o1"));
        doc.fields = {{QStringLiteral("b"), Value::fromBytes(bytes)}};
        EXPECT_EQ(WireCodec::encodeDocumentText(doc), QJsonDocument(WireCodec::encodeDocument(doc)).toJson(QJsonDocument::Compact));
    }
}

// Text put together by hand goes out as it is when it is UTF-8, and otherwise as the conversion to
// QString made it, a replacement character for each bad sequence.
TEST(WireCodecTest, OnlyTextThatIsNotUtf8IsMended)
{
    // A stray continuation byte becomes one replacement character, while a three-byte sequence cut
    // after two bytes becomes two, one for each byte. The last case is the three-byte form of the
    // surrogate U+D800, which UTF-8 forbids; its expected output is computed by Qt, so the test
    // follows Qt in how many replacements it gets.
    const struct {
        QByteArray in;
        QByteArray out;
    } cases[] = {
        {QByteArray(), QByteArray()},
        {QByteArray("{\"id\":1}"), QByteArray("{\"id\":1}")},
        {QByteArray("\"L\xC3\xA4mp\xC3\xB6 \xF0\x9F\x8C\xA1\""), QByteArray("\"L\xC3\xA4mp\xC3\xB6 \xF0\x9F\x8C\xA1\"")},
        {QByteArray("a\x80z"), QByteArray("a\xEF\xBF\xBDz")},
        {QByteArray("a\xE2\x82"), QByteArray("a\xEF\xBF\xBD\xEF\xBF\xBD")},
        {QByteArray("\xED\xA0\x80"), QString::fromUtf8(QByteArray("\xED\xA0\x80")).toUtf8()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.in.toHex().toStdString());
        EXPECT_EQ(WireCodec::validText(c.in), c.out);
        EXPECT_TRUE(WireCodec::validText(c.in).isValidUtf8());
    }
}

// A byte-order mark anywhere in the stored bytes sends the document the long way; a near miss or
// a mark cut off by the end does not.
TEST(WireCodecTest, AByteOrderMarkIsFoundWhereverItStands)
{
    // The mark is the byte sequence EF BB BF. In the fourth case the first EF is followed by
    // another, so a search that skips past a failed match would miss the mark starting at the
    // second. The last three hold a mark cut short, one with a wrong third byte, and its bytes in
    // the wrong order.
    const struct {
        QByteArray bytes;
        bool asStored;
    } cases[] = {
        {QByteArray(), true},
        {QByteArray("\xEF\xBB\xBF"), false},
        {QByteArray("abc\xEF\xBB\xBF"), false},
        {QByteArray("\xEF\xEF\xBB\xBFz"), false},
        {QByteArray("x\xEF\xBB"), true},
        {QByteArray("\xEF\xBB\xBE\xEF"), true},
        {QByteArray("\xBB\xBF\xEF"), true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ValueCodec::decodesAsStored(c.bytes.constData(), c.bytes.size()), c.asStored) << c.bytes.toHex().toStdString();
}

// Decoding only the fields a query looks at gives exactly those fields as the whole decoding has
// them, and damaged bytes fail alike whichever fields are asked for.
TEST(WireCodecTest, PartialDecodingKeepsTheAskedFieldsAndRefusesDamageAlike)
{
    const StoredDocument doc = documentTable().front();
    const QByteArray stored = ValueCodec::encodeFields(doc.fields);
    // The three requests ask for nothing, for one field, and for a mixture of a nested list, a
    // name that does not exist and a name outside ASCII with quotes in it. Names are given as
    // UTF-8 bytes, whereas the field map is keyed by QString.
    const std::vector<std::vector<QByteArray>> asks{
        {}, {QByteArray("now")}, {QByteArray("list"), QByteArray("missing"), QString::fromUtf8("ключ \"quoted\"").toUtf8()}};
    for (const std::vector<QByteArray> &wanted : asks) {
        MapValue expected;
        for (const QByteArray &name : wanted) {
            const auto found = doc.fields.find(QString::fromUtf8(name));
            // A requested name that the document lacks is simply left out of the expected map, so
            // the decoder must skip it without an error or a null in its place.
            if (found != doc.fields.end())
                expected.insert(*found);
        }
        const MapValue partial = ValueCodec::decodeFields(stored.constData(), stored.size(), wanted);
        EXPECT_EQ(ValueCodec::encodeFields(partial), ValueCodec::encodeFields(expected));
    }
    // Damaged stored bytes must carry the failed-precondition code, unlike malformed wire input,
    // which is an invalid argument. The result says only whether decoding failed; a wrong code is
    // reported here as a separate test failure.
    const auto fails = [](const std::function<void()> &decode) {
        try {
            decode();
        } catch (const BackEndException &e) {
            EXPECT_EQ(e.code(), QString::fromLatin1(codes::kFailedPrecondition));
            return true;
        }
        return false;
    };
    // Every cut, and a tag no version knows in place of each byte.
    for (qsizetype cut = 0; cut < stored.size(); ++cut) {
        // The replacement works on a copy because replace changes the array in place, and the
        // original is needed for the next position. With cut at 0 the first variant is an empty
        // array.
        for (const QByteArray &damaged : {stored.left(cut), QByteArray(stored).replace(cut, 1, "\x0f")}) {
            const bool whole = fails([&] { ValueCodec::decodeFields(damaged.constData(), damaged.size()); });
            // The empty list asks for no field at all, whereas leaving the argument out, as in the
            // line above, decodes everything. Damage may land inside a text or a number and still
            // decode, so the test does not demand a failure, only that both calls agree. A decoder
            // that skipped unwanted fields without checking them would break that agreement.
            EXPECT_EQ(fails([&] { ValueCodec::decodeFields(damaged.constData(), damaged.size(), {}); }), whole) << cut;
        }
    }
}
