/*
 * Checks that document values order, compare, serialise and carry time without loss. A hand-ranked
 * list of groups is the reference for order: its values are compared pair by pair, directly and
 * through their encoded index keys, and both results must match the ranks. Separate tests pin
 * strict equality, a round trip of a field map through stored bytes, and microsecond times on both
 * sides of 1970. The round trip leans on the strict equality, since a looser one would accept an
 * integer back for a double.
 */
#include "cloud/back_end_exception.h"
#include "cloud/documents/index_key_encoder.h"
#include "cloud/documents/value.h"
#include "cloud/documents/value_codec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace cloud;

namespace {

// Values in strictly ascending order across every type; neighbours in the same group compare
// equal.
std::vector<std::vector<Value>> ascendingGroups()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Turned into a double, 2^53 + 1 would round to 2^53 and tie with the group before it, so this
    // value catches a comparison that goes through doubles.
    const qint64 big = (qint64(1) << 53) + 1; // not representable as a double
    return {
        {Value()},
        {Value(false)},
        {Value(true)},
        {Value(nan)},
        {Value(-std::numeric_limits<double>::infinity())},
        {Value(std::numeric_limits<qint64>::min())},
        {Value(-1.5)},
        {Value(-1), Value(-1.0)},
        {Value(0), Value(0.0), Value(-0.0)},
        {Value(0.5)},
        {Value(1), Value(1.0)},
        {Value(qint64(1) << 53), Value(9007199254740992.0)},
        {Value(big)},
        {Value(9007199254740994.0)},
        {Value(std::numeric_limits<qint64>::max())},
        {Value(std::numeric_limits<double>::infinity())},
        {Value(Timestamp::fromMicrosecondsSinceEpoch(-1))},
        {Value(Timestamp::fromMicrosecondsSinceEpoch(0))},
        {Value(Timestamp::fromMicrosecondsSinceEpoch(1))},
        {Value("")},
        {Value(QString(QChar(0)))},
        {Value("a")},
        {Value("ab")},
        {Value("b")},
        {Value(QString::fromUtf8("\xef\xbf\xbd"))},     // U+FFFD
        {Value(QString::fromUtf8("\xf0\x9f\x98\x80"))}, // U+1F600 sorts after it in UTF-8
        {Value::fromBytes(QByteArray())},
        {Value::fromBytes(QByteArray("\x00", 1))},
        {Value::fromBytes(QByteArray("\x01"))},
        {Value(ArrayValue{})},
        {Value(ArrayValue{Value()})},
        {Value(ArrayValue{1, 2}), Value(ArrayValue{1.0, 2})},
        {Value(ArrayValue{1, 2, Value()})},
        {Value(ArrayValue{1, 3})},
        {Value(ArrayValue{"a"})},
        {Value(MapValue{})},
        {Value(MapValue{{"a", 1}})},
        {Value(MapValue{{"a", 1}, {"b", 0}})},
        {Value(MapValue{{"a", 2}})},
        {Value(MapValue{{"b", 0}})},
    };
}

// Only the sign of compare() is held to the table, not its magnitude.
int sign(int v)
{
    return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

// Orders two values by the bytes of their keys alone; a key that is a prefix of another comes
// first. Equal values of different types, such as 1 and 1.0, must therefore encode to identical
// bytes.
int keyOrder(const Value &a, const Value &b)
{
    const QByteArray ka = IndexKeyEncoder::encode(a);
    const QByteArray kb = IndexKeyEncoder::encode(b);
    return ka < kb ? -1 : (kb < ka ? 1 : 0);
}

} // namespace

// The cross-type order, and the index keys that must sort exactly like it: a wrong key would
// silently drop documents from range queries.
TEST(FirestoreValueOrder, ValuesAndIndexKeysAgreeOnTheOrderAcrossTypes)
{
    const auto groups = ascendingGroups();
    // The group's index serves as the rank, so inserting a group in the right place needs no other
    // change.
    std::vector<std::pair<size_t, Value>> flat;
    for (size_t g = 0; g < groups.size(); ++g) {
        for (const Value &v : groups[g])
            flat.emplace_back(g, v);
    }
    // Each pair is met in both directions and each value also meets itself, so an order that is
    // not symmetric fails too.
    for (const auto &[ga, a] : flat) {
        for (const auto &[gb, b] : flat) {
            const int expected = ga < gb ? -1 : (ga > gb ? 1 : 0);
            EXPECT_EQ(sign(Value::compare(a, b)), expected) << a.toDebugString().toStdString() << " vs " << b.toDebugString().toStdString();
            EXPECT_EQ(keyOrder(a, b), expected) << a.toDebugString().toStdString() << " vs " << b.toDebugString().toStdString();
        }
    }
}

TEST(FirestoreValueOrder, EqualityIsStrictWhileOrderIsNumeric)
{
    EXPECT_EQ(Value::compare(Value(1), Value(1.0)), 0);
    EXPECT_NE(Value(1), Value(1.0));
    // As plain doubles two NaNs are unequal; the round trip below needs them equal for its "nan"
    // field.
    EXPECT_EQ(Value(std::nan("")), Value(std::nan("")));
    EXPECT_EQ(Value(MapValue{{"a", ArrayValue{1, "x"}}}), Value(MapValue{{"a", ArrayValue{1, "x"}}}));
}

TEST(FirestoreValueCodec, StoredFieldsComeBackIdentical)
{
    const MapValue fields{
        {"null", Value()},
        {"flag", true},
        {"int", std::numeric_limits<qint64>::min()},
        {"double", 1.0},
        {"nan", std::nan("")},
        {"when", Timestamp::fromMicrosecondsSinceEpoch(-1'234'567)},
        {"text", QString::fromUtf8("ç\xf0\x9f\x98\x80")},
        {"bytes", Value::fromBytes(QByteArray("\x00\xff", 2))},
        {"nested", MapValue{{"list", ArrayValue{1, MapValue{{"deep", "x"}}, ArrayValue{}}}}},
    };
    const QByteArray stored = ValueCodec::encodeFields(fields);
    const MapValue back = ValueCodec::decodeFields(stored.constData(), stored.size());
    EXPECT_EQ(Value(back), Value(fields));
    // 1.0 is a whole number, so a codec that dropped the type could hand it back as an integer.
    EXPECT_TRUE(back.at("double").isDouble());
    EXPECT_TRUE(back.at("int").isInteger());

    // Every cut of the stored bytes is refused, never misread.
    for (qsizetype n = 0; n < stored.size(); ++n)
        EXPECT_THROW(ValueCodec::decodeFields(stored.constData(), n), BackEndException) << n;
}

TEST(FirestoreValueTimestamp, KeepsMicrosecondsAcrossTheEpoch)
{
    // One microsecond before the epoch is second -1 plus 999,999,000 ns: the seconds round down
    // and the nanoseconds stay positive.
    const Timestamp t = Timestamp::fromMicrosecondsSinceEpoch(-1);
    EXPECT_EQ(t.seconds(), -1);
    EXPECT_EQ(t.nanoseconds(), 999'999'000);
    EXPECT_EQ(Timestamp(t.seconds(), t.nanoseconds()), t);
    EXPECT_EQ(Timestamp::fromMicrosecondsSinceEpoch(1'700'000'000'123'456).toString(), QStringLiteral("2023-11-14T22:13:20.123456Z"));
}
