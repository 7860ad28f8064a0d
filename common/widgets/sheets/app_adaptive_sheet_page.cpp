/*
 * Stretches one content widget over the whole frame and, in side mode, paints the surface behind
 * it. There is no layout here, so setContent and resizeEvent set the content's geometry by hand,
 * and layout requests are passed on as a signal for the owner to resize the frame.
 */
#include "common/common_namespace.h"
#include "common/widgets/sheets/app_adaptive_sheet_page.h"

#include "common/widgets/sheets/app_adaptive_vyrel_sheet.h"
#include "ui/theme/app_ui_color_constants.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QEvent>
#include <QLayout>
#include <QPainter>
#include <QPainterPath>

namespace common {

AppAdaptiveSheetPage::AppAdaptiveSheetPage(QWidget *parent)
    : QWidget(parent)
{
}

void AppAdaptiveSheetPage::setContent(QWidget *content)
{
    content_ = content;
    if (content_) {
        // Changing a widget's parent hides it, so show() has to come after this.
        content_->setParent(this);
        content_->setGeometry(rect());
        content_->show();
    }
}

void AppAdaptiveSheetPage::setSide(bool side)
{
    if (side == side_)
        return;
    side_ = side;
    update();
    // The content may draw its own surface depending on the mode, so it must repaint as well.
    if (content_)
        content_->update();
}

int AppAdaptiveSheetPage::contentHeightFor(int width) const
{
    if (!content_)
        return 0;
    // A height that depends on the width wins; the size hint is the last resort, since it ignores
    // `width`.
    if (content_->hasHeightForWidth())
        return content_->heightForWidth(width);
    if (QLayout *l = content_->layout(); l && l->hasHeightForWidth())
        return l->totalHeightForWidth(width);
    return content_->sizeHint().height();
}

void AppAdaptiveSheetPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (content_)
        content_->setGeometry(rect());
}

bool AppAdaptiveSheetPage::event(QEvent *event)
{
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::LayoutRequest && content_)
        Q_EMIT contentSizeRequested();
    return handled;
}

void AppAdaptiveSheetPage::paintEvent(QPaintEvent *)
{
    if (!side_)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal r = AppAdaptiveVyrelSheet::cornerRadius;
    const QRectF box = QRectF(rect());
    QPainterPath path;
    // Starts one pixel past the right edge: the 2-pixel pen on the closing line then falls outside
    // the widget, leaving no edge there.
    path.moveTo(box.right() + 1, box.top());
    path.lineTo(box.left() + r, box.top());
    path.quadTo(box.left(), box.top(), box.left(), box.top() + r);
    path.lineTo(box.left(), box.bottom() - r);
    path.quadTo(box.left(), box.bottom(), box.left() + r, box.bottom());
    path.lineTo(box.right() + 1, box.bottom());
    path.closeSubpath();
    p.fillPath(path, VyrelThemeScope::current().colors.background);
    // The edge inside the surface (the outer half of the pen falls outside and is not drawn).
    p.setPen(QPen(AppUiColorConstants::sheetEdge(VyrelThemeScope::isDark()), 2));
    p.drawPath(path);
}

} // namespace common
