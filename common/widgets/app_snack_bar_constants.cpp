/*
 * Computes the toast's look and its place at the bottom of the window. toastRect takes its margins
 * from outerMarginFor, settles the width first, and then asks the caller for the height at that
 * width.
 */
#include "common/common_namespace.h"
#include "common/widgets/app_snack_bar_constants.h"

#include "ui/theme/app_ui_color_constants.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <algorithm>

namespace common {

BoxDecoration AppSnackBarConstants::decoration()
{
    BoxDecoration d;
    d.color = AppUiColorConstants::snackBarBackground(VyrelThemeScope::isDark());
    d.radius = 10;
    d.borderColor = AppUiColorConstants::snackBarBorder(VyrelThemeScope::isDark());
    d.borderWidth = 1;
    d.shadows = {{AppUiColorConstants::snackBarFarShadow(), QPointF(0, 8), 18, 0},
                 {AppUiColorConstants::snackBarNearShadow(), QPointF(0, 2), 6, 0}};
    return d;
}

QMarginsF AppSnackBarConstants::outerMarginFor(const QSizeF &screen)
{
    if (screen.width() >= wideFrom)
        return QMarginsF(16, 8, 16, 16);
    // Below 640 px a portrait window gets narrower side margins, 8 instead of 16; a square one
    // counts as landscape.
    if (screen.height() > screen.width())
        return QMarginsF(8, 8, 8, 16);
    return QMarginsF(16, 8, 16, 16);
}

QRectF AppSnackBarConstants::toastRect(const QSizeF &screen,
                                       const std::function<qreal(qreal)> &heightForWidth)
{
    const QMarginsF m = outerMarginFor(screen);
    // A window narrower than its margins gives 0 here, not a negative width.
    const qreal available = std::max<qreal>(0, screen.width() - m.left() - m.right());
    const qreal width = screen.width() >= wideFrom ? std::min(maxWidth, available) : available;
    const qreal height = std::min(maxHeight, heightForWidth(width));
    // Centres the toast between the margins: 800 px wide leaves 768, the width is capped at 420,
    // and left is 16 + 348 / 2 = 190.
    const qreal left = m.left() + (available - width) / 2;
    return QRectF(left, screen.height() - m.bottom() - height, width, height);
}

} // namespace common
