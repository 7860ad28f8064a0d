// The field schemas the features register, as a mechanism: what a shape takes against the value
// it replaces, and the loud wiring that leaves no writable collection without one.
#include "cloud/back_end_exception.h"
#include "cloud/documents/field_schema.h"
#include "tests/support/registered_back_end.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

using cloud::ArrayValue;
using cloud::FieldSchema;
using cloud::FieldShape;
using cloud::MapValue;
using cloud::Timestamp;
using cloud::Value;

namespace {

// A table drives the test: a row pairs a shape with a new value and, where it matters, the value
// being replaced, and the loop compares the answer of accepts() with the expected verdict.
TEST(FieldShapeTest, EachShapeTakesItsKindsWithinItsBounds)
{
    // Ten units hold a full date, and the predicate adds the format. "20240603" has eight
    // characters, well within the bound, so its refusal comes from the predicate finding no
    // hyphens.
    const FieldShape dayLike = FieldShape::text(10).where([](const Value &v) { return v.toString().count(u'-') == 2; });
    const FieldShape record = FieldShape::record({{"k", FieldShape::flag()}});
    struct Case {
        const char *what;
        FieldShape shape;
        Value value;
        // Empty stands for a field that had no value yet; the loop then passes a null pointer.
        std::optional<Value> before;
        bool accepted;
    };
    const Case cases[] = {
        {"text within", FieldShape::text(3), Value("abc"), {}, true},
        {"text past", FieldShape::text(3), Value("abcd"), {}, false},
        {"text bound in UTF-16 units", FieldShape::text(3), Value(QStringLiteral("çğü")), {}, true},
        {"a number for a text", FieldShape::text(3), Value(3), {}, false},
        {"whole", FieldShape::whole(0, 10), Value(5), {}, true},
        {"whole as a real", FieldShape::whole(0, 10), Value(5.0), {}, true},
        {"a fraction for a whole", FieldShape::whole(0, 10), Value(5.5), {}, false},
        {"whole past", FieldShape::whole(0, 10), Value(11), {}, false},
        {"whole as text", FieldShape::whole(0, 10), Value("5"), {}, false},
        {"number", FieldShape::number(), Value(1.5), {}, true},
        {"NaN", FieldShape::number(), Value(std::nan("")), {}, false},
        {"infinity", FieldShape::number(), Value(std::numeric_limits<double>::infinity()), {}, false},
        {"null where none", FieldShape::flag(), Value(), {}, false},
        {"null where allowed", FieldShape::flag().orNull(), Value(), {}, true},
        {"either kind: time", FieldShape::time() | FieldShape::text(4), Value(Timestamp::fromMicrosecondsSinceEpoch(1)), {}, true},
        {"either kind: text past its bound", FieldShape::time() | FieldShape::text(4), Value("12345"), {}, false},
        {"a format met", dayLike, Value("2024-06-03"), {}, true},
        {"a format missed", dayLike, Value("20240603"), {}, false},
        {"a list within", FieldShape::list(FieldShape::text(2), 2), Value(ArrayValue{"a", "b"}), {}, true},
        {"a list past", FieldShape::list(FieldShape::text(2), 2), Value(ArrayValue{"a", "b", "c"}), {}, false},
        {"a list already past, unchanged", FieldShape::list(FieldShape::text(2), 2), Value(ArrayValue{"a", "b", "c"}),
         Value(ArrayValue{"a", "b", "c"}), true},
        {"a list already past, not grown", FieldShape::list(FieldShape::text(2), 2), Value(ArrayValue{"x", "b", "c"}),
         Value(ArrayValue{"a", "b", "c"}), true},
        {"a list already past, grown", FieldShape::list(FieldShape::text(2), 2), Value(ArrayValue{"a", "b", "c", "d"}),
         Value(ArrayValue{"a", "b", "c"}), false},
        {"a bad item", FieldShape::list(FieldShape::text(2), 2), Value(ArrayValue{"a", 1}), {}, false},
        {"a record", record, Value(MapValue{{"k", true}}), {}, true},
        {"a record with a name of its own", record, Value(MapValue{{"k", true}, {"x", 1}}), {}, false},
        {"a record's old name left as it was", record, Value(MapValue{{"k", true}, {"x", 1}}), Value(MapValue{{"x", 1}}), true},
        {"a record's old name changed", record, Value(MapValue{{"x", 2}}), Value(MapValue{{"x", 1}}), false},
        {"a look-alike name", record, Value(MapValue{{QStringLiteral("\u043a"), true}}), {}, false},
        {"entries", FieldShape::entries(FieldShape::flag(), 2, 3), Value(MapValue{{"a", true}, {"b", false}}), {}, true},
        {"too many entries", FieldShape::entries(FieldShape::flag(), 2, 3), Value(MapValue{{"a", true}, {"b", false}, {"c", true}}), {}, false},
        {"an entry's key too long", FieldShape::entries(FieldShape::flag(), 2, 3), Value(MapValue{{"abcd", true}}), {}, false},
        {"a tree within", FieldShape::tree(2, 3), Value(MapValue{{"a", ArrayValue{1, "x"}}}), {}, true},
        {"a tree too deep", FieldShape::tree(2, 3), Value(MapValue{{"a", ArrayValue{ArrayValue{1}}}}), {}, false},
        {"a tree too wide", FieldShape::tree(2, 3), Value(ArrayValue{1, 2, 3, 4}), {}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.shape.accepts(c.value, c.before ? &*c.before : nullptr), c.accepted);
    }
}

TEST(FieldSchemaTest, UnknownNamesAndGrowthPastTheBoundAreRefusedOnlyWhenAWriteMakesThem)
{
    // The text bound of 500 sits far above the 100 bytes, so the long names below meet the field's
    // shape and are judged by the document's size alone.
    const FieldSchema schema = FieldSchema{{"name", FieldShape::text(500)}}.withMaxBytes(100);
    // legacy has no shape in the schema, so what happens to it depends on whether this stored
    // document already holds it with the same value.
    const MapValue old{{"legacy", "kept"}, {"name", "a"}};
    EXPECT_TRUE(schema.acceptsDocument({{"name", "Ada"}}, nullptr));
    // The second letter is the Cyrillic U+0430, which looks like a Latin a but makes another,
    // unknown name.
    EXPECT_FALSE(schema.acceptsDocument({{QStringLiteral("n\u0430me"), "Ada"}}, nullptr));
    EXPECT_FALSE(schema.acceptsDocument({{"name", "Ada"}, {"legacy", "new"}}, nullptr));
    EXPECT_TRUE(schema.acceptsDocument({{"name", "Ada"}, {"legacy", "kept"}}, &old));
    EXPECT_FALSE(schema.acceptsDocument({{"name", "Ada"}, {"legacy", "changed"}}, &old));
    // Leaving the unknown field out is accepted too, so an old document can shed it.
    EXPECT_TRUE(schema.acceptsDocument({{"name", "Ada"}}, &old));

    // Beyond its bound a document may not grow; one that already is may still shrink.
    const MapValue big{{"name", QString(300, QLatin1Char('x'))}};
    EXPECT_FALSE(schema.acceptsDocument(big, nullptr));
    EXPECT_TRUE(schema.acceptsDocument(big, &big));
    // 200 is still past the 100 bytes; being smaller than the old 300 is enough.
    EXPECT_TRUE(schema.acceptsDocument({{"name", QString(200, QLatin1Char('x'))}}, &big));
    // 400 would fit the text bound of 500, so it is the growth from 300 that refuses it.
    EXPECT_FALSE(schema.acceptsDocument({{"name", QString(400, QLatin1Char('x'))}}, &big));
}

// Loud wiring: every rule that lets clients create or update documents names their fields, or a
// write there is refused for everyone. A schema for a pattern no rule has is a registration error.
TEST(FieldSchemaTest, EveryRuleThatLetsClientsWriteNamesItsFields)
{
    // Checks the rules the features really register; a new writable pattern without a schema shows
    // up in this list.
    EXPECT_EQ(testsupport::registeredAccessRules()->writableWithoutSchema(), QStringList());
    // No rule has been added to this set, so the pattern below has nothing to attach to and must
    // throw.
    cloud::AccessRuleSet rules;
    EXPECT_THROW(rules.setFieldSchema(QStringLiteral("companies/{c}/nothing/{id}"), FieldSchema()), cloud::BackEndException);
}

} // namespace
