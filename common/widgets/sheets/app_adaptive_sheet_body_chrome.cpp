#include "common/common_namespace.h"
#include "common/widgets/sheets/app_adaptive_sheet_body_chrome.h"

#include "common/widgets/sheets/app_adaptive_vyrel_sheet.h"
#include "ui/theme/app_ui_color_constants.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace common {

AppAdaptiveSheetBodyChrome::AppAdaptiveSheetBodyChrome(QWidget *child, QWidget *parent)
    : QWidget(parent)
    , child_(child)
{
    auto *layout = new QVBoxLayout(this);
    // Desktop windows report no system insets: the padding below them is 0 on every side.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child_);
}

bool AppAdaptiveSheetBodyChrome::drawsSurface() const
{
    return !AppAdaptiveVyrelSheet::isSideSheet(this);
}

void AppAdaptiveSheetBodyChrome::paintEvent(QPaintEvent *)
{
    if (!drawsSurface())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal r = AppAdaptiveVyrelSheet::cornerRadius;
    const QRectF box = QRectF(rect());
    QPainterPath path;
    path.moveTo(box.left(), box.bottom() + 1);
    path.lineTo(box.left(), box.top() + r);
    path.quadTo(box.left(), box.top(), box.left() + r, box.top());
    path.lineTo(box.right() - r, box.top());
    path.quadTo(box.right(), box.top(), box.right(), box.top() + r);
    path.lineTo(box.right(), box.bottom() + 1);
    path.closeSubpath();
    p.fillPath(path, VyrelThemeScope::current().colors.background);
    // The edge inside the surface (the outer half of the pen falls outside and is not drawn).
    p.setPen(QPen(AppUiColorConstants::sheetEdge(VyrelThemeScope::isDark()), 2));
    p.drawPath(path);
}

} // namespace common
