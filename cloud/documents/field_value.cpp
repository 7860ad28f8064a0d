/*
 * Makes the sentinels a write can carry in place of data. Each factory wraps a constant FieldValue
 * in a Value, so it travels through ordinary maps; nothing is computed here, only the kind and its
 * operand or elements are recorded.
 */
#include "cloud/documents/field_value.h"

namespace cloud {

FieldValue::FieldValue(Kind kind, Value operand, ArrayValue elements)
    : kind_(kind)
    , operand_(std::move(operand))
    , elements_(std::move(elements))
{
}

Value FieldValue::serverTimestamp()
{
    return Value(std::make_shared<const FieldValue>(Kind::ServerTimestamp, Value(), ArrayValue{}));
}

Value FieldValue::increment(qint64 operand)
{
    // The operand keeps its own type, integer here and double in the next overload, which the
    // result's type depends on.
    return Value(std::make_shared<const FieldValue>(Kind::Increment, Value(operand), ArrayValue{}));
}

Value FieldValue::increment(double operand)
{
    return Value(std::make_shared<const FieldValue>(Kind::Increment, Value(operand), ArrayValue{}));
}

Value FieldValue::arrayUnion(ArrayValue elements)
{
    return Value(std::make_shared<const FieldValue>(Kind::ArrayUnion, Value(), std::move(elements)));
}

Value FieldValue::arrayRemove(ArrayValue elements)
{
    return Value(std::make_shared<const FieldValue>(Kind::ArrayRemove, Value(), std::move(elements)));
}

Value FieldValue::deleteField()
{
    return Value(std::make_shared<const FieldValue>(Kind::Delete, Value(), ArrayValue{}));
}

} // namespace cloud
