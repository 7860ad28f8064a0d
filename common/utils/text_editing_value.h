#pragma once

#include "common/common_namespace.h"

#include <QString>

namespace common {

// What a single-line editor holds at one moment: its text and its selection. A collapsed
// selection (base == extent) is the cursor. Offsets are UTF-16 code units, as QLineEdit counts.
struct TextEditingValue {
    QString text;
    int selectionBase = 0;
    int selectionExtent = 0;

    static TextEditingValue collapsedAt(const QString &text, int offset)
    {
        return TextEditingValue{text, offset, offset};
    }
    static TextEditingValue collapsedAtEnd(const QString &text)
    {
        return collapsedAt(text, int(text.size()));
    }

    bool operator==(const TextEditingValue &) const = default;
};

} // namespace common
