#include "common/widgets/app_list_divider.h"

#include "ui/theme/app_ui_color_constants.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QPainter>

namespace common {

AppListDivider::AppListDivider(QWidget *parent)
    : QWidget(parent)
{
    setFixedHeight(1);
    VyrelThemeScope::followTheme(this, [this] { update(); });
}

void AppListDivider::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), AppUiColorConstants::groupedListDivider(VyrelThemeScope::isDark()));
}

} // namespace common
