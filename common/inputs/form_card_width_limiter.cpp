/*
 * Gives its one child at most maxWidth_ of the available width, centres it, and reports the
 * child's height for that width as its own. The child is placed by hand and not by a layout, so
 * both a resize and a layout request of the child have to lead to placeChild.
 */
#include "common/common_namespace.h"
#include "common/inputs/form_card_width_limiter.h"

#include <QEvent>
#include <QLayout>

#include <algorithm>

namespace common {

FormCardWidthLimiter::FormCardWidthLimiter(QWidget *child, int maxWidth, QWidget *parent)
    : QWidget(parent)
    , child_(child)
    , maxWidth_(maxWidth)
{
    child_->setParent(this);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // The child's height for its width changes after it is placed (rows polished, sections
    // arriving later); without following it, the child keeps its first, too small height.
    child_->installEventFilter(this);
}

// The last fallback ignores the width: such a child has one height for all widths.
int FormCardWidthLimiter::childHeightFor(int width) const
{
    if (child_->hasHeightForWidth())
        return child_->heightForWidth(width);
    if (QLayout *layout = child_->layout(); layout && layout->hasHeightForWidth())
        return layout->totalHeightForWidth(width);
    return child_->sizeHint().height();
}

QSize FormCardWidthLimiter::sizeHint() const
{
    const int width = std::min(child_->sizeHint().width(), maxWidth_);
    return QSize(width, childHeightFor(width));
}

QSize FormCardWidthLimiter::minimumSizeHint() const
{
    const QSize min = child_->minimumSizeHint();
    return QSize(std::min(min.width(), maxWidth_), min.height());
}

int FormCardWidthLimiter::heightForWidth(int width) const
{
    return childHeightFor(std::min(width, maxWidth_));
}

void FormCardWidthLimiter::resizeEvent(QResizeEvent *)
{
    placeChild();
}

bool FormCardWidthLimiter::eventFilter(QObject *watched, QEvent *event)
{
    // updateGeometry lets the parent layout resize this widget, but if the size stays the same no
    // resize event follows, so the child is also placed directly.
    if (watched == child_ && event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        placeChild();
    }
    return QWidget::eventFilter(watched, event);
}

void FormCardWidthLimiter::placeChild()
{
    const int width = std::min(this->width(), maxWidth_);
    // With 800 px available and a limit of 520, the child starts at x 140.
    child_->setGeometry((this->width() - width) / 2, 0, width,
                        std::min(height(), std::max(childHeightFor(width), 0)));
}

} // namespace common
