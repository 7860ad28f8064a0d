/*
 * Makes a scroll area ask for just the height its child needs at a given width, cut off at an
 * optional maximum. The surrounding layout asks through sizeHint and heightForWidth, and both end
 * in the same capped calculation. A layout request from the child or a new maximum calls
 * updateGeometry, so that the layout asks again.
 */
#include "common/common_namespace.h"
#include "common/widgets/sheets/app_sheet_shrink_wrap_scroll.h"

#include "ui/shell/app_scroll_notifier.h"

#include <QEvent>
#include <QLayout>
#include <QScrollBar>

#include <cmath>

namespace common {

AppSheetShrinkWrapScroll::AppSheetShrinkWrapScroll(QWidget *child, std::optional<qreal> maxHeight,
                                                   QWidget *parent)
    : QScrollArea(parent)
    , maxHeight_(maxHeight)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Transparent without a style sheet: the scroll area and its viewport fill nothing, and a
    // style sheet here would put every widget of the form through style-sheet polishing, which
    // was most of the cost of opening a sheet.
    viewport()->setAutoFillBackground(false);
    child->setAutoFillBackground(false);
    setWidget(child);
    AppScrollNotifier::attach(this);
}

void AppSheetShrinkWrapScroll::setMaxHeight(std::optional<qreal> maxHeight)
{
    maxHeight_ = maxHeight;
    updateGeometry();
}

std::optional<qreal> AppSheetShrinkWrapScroll::effectiveMaxHeight() const
{
    if (!maxHeight_ || !std::isfinite(*maxHeight_))
        return std::nullopt;
    return maxHeight_;
}

int AppSheetShrinkWrapScroll::heightForWidth(int width) const
{
    QWidget *child = widget();
    int h = 0;
    if (child) {
        if (child->hasHeightForWidth())
            h = child->heightForWidth(width);
        else if (child->layout() && child->layout()->hasHeightForWidth())
            h = child->layout()->totalHeightForWidth(width);
        else
            h = child->sizeHint().height();
    }
    if (const auto max = effectiveMaxHeight())
        h = qMin(h, qFloor(*max));
    return h;
}

QSize AppSheetShrinkWrapScroll::sizeHint() const
{
    const QSize child = widget() ? widget()->sizeHint() : QSize();
    return QSize(child.width(), heightForWidth(width() > 0 ? width() : child.width()));
}

bool AppSheetShrinkWrapScroll::eventFilter(QObject *watched, QEvent *event)
{
    const bool handled = QScrollArea::eventFilter(watched, event);
    // setWidget makes the scroll area an event filter on its child, which is how the child's
    // layout requests arrive here.
    if (watched == widget() && event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return handled;
}

QSize AppSheetShrinkWrapScroll::minimumSizeHint() const
{
    // A zero minimum lets a layout squeeze the view below its content, which then scrolls.
    return QSize(0, 0);
}

} // namespace common
