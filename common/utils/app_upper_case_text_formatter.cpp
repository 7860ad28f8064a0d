#include "common/common_namespace.h"
#include "common/utils/app_upper_case_text_formatter.h"

#include <algorithm>

namespace common {

TextEditingValue AppUpperCaseTextFormatter::formatEditUpdate(const TextEditingValue &,
                                                             const TextEditingValue &newValue)
{
    // QString::toUpper applies the default Unicode mapping without any locale's special rules.
    const QString upper = newValue.text.toUpper();
    // A few letters grow when upper-cased ("ß" -> "SS"); the selection keeps its offsets and is
    // only kept inside the text.
    const int length = int(upper.size());
    return TextEditingValue{upper, std::clamp(newValue.selectionBase, 0, length),
                            std::clamp(newValue.selectionExtent, 0, length)};
}

} // namespace common
