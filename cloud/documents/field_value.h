#pragma once

#include "cloud/cloud_export.h"
#include "cloud/documents/value.h"

namespace cloud {

// Sentinels placed in the data of a write instead of a value: the store replaces them when the
// write commits. They are never stored and never appear in a snapshot.
class KORVALINE_CLOUD_EXPORT FieldValue {
public:
    enum class Kind { ServerTimestamp, Increment, ArrayUnion, ArrayRemove, Delete };

    // The commit time of the write.
    static Value serverTimestamp();
    // Adds to the stored number; a missing or non-numeric field becomes the operand. Integer plus
    // integer stays an integer (saturating at the 64-bit bounds); anything with a double is a double.
    static Value increment(qint64 operand);
    static Value increment(int operand) { return increment(qint64(operand)); }
    static Value increment(double operand);
    // Appends the elements not yet present; a missing or non-array field becomes the elements.
    static Value arrayUnion(ArrayValue elements);
    // Removes every occurrence of the elements; a missing or non-array field becomes empty.
    static Value arrayRemove(ArrayValue elements);
    // Removes the field (in update and in set with merge only).
    static Value deleteField();

    Kind kind() const { return kind_; }
    const Value &operand() const { return operand_; }
    const ArrayValue &elements() const { return elements_; }

    FieldValue(Kind kind, Value operand, ArrayValue elements);

private:
    Kind kind_;
    Value operand_;
    ArrayValue elements_;
};

} // namespace cloud
