/*
 * Derives the text size of filter triggers from a given style: a pixel size of 16 becomes 15,
 * while zero or less counts as unset and becomes 13.
 */
#include "common/common_namespace.h"
#include "common/dashboard/list_filter_constants.h"

namespace common {

VyrelTextStyle ListFilterConstants::triggerLabelTextStyle(const VyrelTextStyle &style)
{
    return style.withSize(triggerLabelFontSize(style.pixelSize > 0 ? std::optional<qreal>(style.pixelSize)
                                                                   : std::nullopt));
}

qreal ListFilterConstants::triggerLabelFontSize(std::optional<qreal> size)
{
    return size.value_or(14) - 1;
}

} // namespace common
