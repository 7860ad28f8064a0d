/*
 * Scrolls a page's content vertically and keeps that content's layout margins in step with the
 * page's insets. A dynamic property change leads to relayout(), while a resize stretches the
 * optional blocker over the whole area.
 */
#include "common/widgets/inset_padded_scroll_area.h"
#include "common/common_namespace.h"

#include "common/widgets/app_input_blocker.h"
#include "ui/glass/app_view_insets.h"
#include "ui/shell/app_scroll_notifier.h"
#include "ui/theme/app_ui_layout_constants.h"

#include <QEvent>
#include <QLayout>

namespace common {

InsetPaddedScrollArea::InsetPaddedScrollArea(QWidget *content, QMargins padding, const QString &objectName)
    : padding_(padding)
{
    setObjectName(objectName);
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The page background shows through: the scaffold paints it.
    viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    setWidget(content);
    AppScrollNotifier::attach(this);
    // Has to follow setWidget(), because relayout() reads the margins' target from widget().
    relayout();
}

void InsetPaddedScrollArea::setBlocker(AppInputBlocker *blocker)
{
    blocker_ = blocker;
    // The blocker is sized at once, since no resize need follow. Passing null ends the tracking.
    if (blocker_)
        blocker_->setGeometry(rect());
}

bool InsetPaddedScrollArea::event(QEvent *event)
{
    // The insets arrive as a dynamic property of the page's widgets.
    if (event->type() == QEvent::DynamicPropertyChange)
        relayout();
    if (event->type() == QEvent::Resize && blocker_)
        blocker_->setGeometry(rect());
    return QScrollArea::event(event);
}

void InsetPaddedScrollArea::relayout()
{
    // Content without a layout is left alone and so gets no padding.
    if (auto *layout = widget()->layout())
        layout->setContentsMargins(AppUiLayoutConstants::scrollPaddingWithTopInset(AppViewInsets::of(this), padding_));
}

} // namespace common
