/*
 * Draws a line one pixel high whose colour is looked up again at each paint, so the followTheme
 * callback has no colour to refresh and just requests a repaint with update().
 */
#include "common/widgets/app_list_divider.h"

#include "ui/theme/app_ui_color_constants.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QPainter>

namespace common {

AppListDivider::AppListDivider(Tone tone, QWidget *parent)
    : QWidget(parent)
    , tone_(tone)
{
    setFixedHeight(1);
    VyrelThemeScope::followTheme(this, [this] { update(); });
}

void AppListDivider::paintEvent(QPaintEvent *)
{
    const QColor color = tone_ == Tone::border ? VyrelThemeScope::current().colors.border
                                               : AppUiColorConstants::groupedListDivider(VyrelThemeScope::isDark());
    QPainter(this).fillRect(rect(), color);
}

} // namespace common
