/*
 * Adds the safe area to the top and bottom insets only, so 16 plus 44 gives 60; left and right
 * pass through.
 */
#include "ui/theme/app_ui_layout_constants.h"
#include "ui/ui_namespace.h"

namespace ui {

QMargins AppUiLayoutConstants::scrollPaddingWithTopInset(const QMargins &safeArea,
                                                        const QMargins &insets)
{
    return QMargins(insets.left(), insets.top() + safeArea.top(), insets.right(),
                    insets.bottom() + safeArea.bottom());
}

} // namespace ui
