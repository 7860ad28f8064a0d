#pragma once

#include "common/common_namespace.h"
#include "common/utils/text_editing_value.h"

namespace common {

// Rewrites what the user just typed or pasted before the editor shows it. Given the value before
// the edit and the value the edit proposes, it returns the value to apply. Formatters run only
// for the user's own edits, never when code sets the text.
class TextInputFormatter {
public:
    virtual ~TextInputFormatter();
    virtual TextEditingValue formatEditUpdate(const TextEditingValue &oldValue,
                                              const TextEditingValue &newValue) = 0;
};

} // namespace common
