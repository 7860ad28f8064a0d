#pragma once

#include "common/common_namespace.h"
#include "ui/theme/vyrel_text_style.h"

#include <optional>

namespace common {

class ListFilterConstants {
public:
    // The label of filter triggers: one point smaller than the style it starts from.
    static VyrelTextStyle triggerLabelTextStyle(const VyrelTextStyle &style);
    // The same rule on a size alone; a style without a size becomes 13 (14 - 1).
    static qreal triggerLabelFontSize(std::optional<qreal> size);
};

} // namespace common
