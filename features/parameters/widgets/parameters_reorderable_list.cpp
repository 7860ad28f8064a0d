/*
 * Reorders rows live while a handle is dragged, with the handles' mouse events caught by an event
 * filter. A left press starts the drag, moves shift the row in both rows_ and the layout, and a
 * release ends it and reports the change. dragFrom_ keeps the starting index and dragIndex_ the
 * current one; both are -1 when nothing is dragged.
 */
#include "features/features_namespace.h"
#include "features/parameters/widgets/parameters_reorderable_list.h"

#include "ui/theme/vyrel_theme_scope.h"

#include <QGraphicsDropShadowEffect>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace features::parameters {

namespace {
constexpr qreal kLiftBlur = 12;
constexpr qreal kLiftOffset = 6;
constexpr qreal kLiftShadowAlpha = 0.25;
} // namespace

ParametersReorderableList::ParametersReorderableList(ReorderAction onReorder, QWidget *parent)
    : QWidget(parent)
    , onReorder_(std::move(onReorder))
    , column_(new QVBoxLayout(this))
{
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
}

void ParametersReorderableList::addRow(QWidget *row, QWidget *handle)
{
    // A handle finds its row by sharing its index in these two lists. dragTo reorders rows_ alone,
    // so the pairing counts on the caller rebuilding the rows after a reported drop.
    rows_.append(row);
    handles_.append(handle);
    column_->addWidget(row);
    handle->setCursor(Qt::OpenHandCursor);
    handle->installEventFilter(this);
}

bool ParametersReorderableList::eventFilter(QObject *watched, QEvent *event)
{
    const int handleIndex = int(handles_.indexOf(static_cast<QWidget *>(watched)));
    if (handleIndex < 0)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            break;
        beginDrag(int(rows_.indexOf(rows_.value(handleIndex))), int(mouse->globalPosition().y()));
        // The event is consumed here; Qt keeps sending the moves of a held button to the handle,
        // so the drag goes on outside it.
        return true;
    }
    case QEvent::MouseMove:
        if (isDragging()) {
            dragTo(int(static_cast<QMouseEvent *>(event)->globalPosition().y()));
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        if (isDragging()) {
            endDrag();
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void ParametersReorderableList::beginDrag(int index, int)
{
    dragIndex_ = index;
    dragFrom_ = index;
    setLifted(rows_.at(index), true);
}

void ParametersReorderableList::dragTo(int globalY)
{
    const int y = mapFromGlobal(QPoint(0, globalY)).y();
    // The dragged row takes the place of the first row whose middle lies below the pointer.
    int target = int(rows_.size()) - 1;
    for (int i = 0; i < rows_.size(); ++i) {
        if (i == dragIndex_)
            continue;
        const QRect r = rows_.at(i)->geometry();
        if (y < r.center().y()) {
            // Taking the dragged row out shifts the later rows up by one, hence i - 1. With rows
            // 40 pixels high, dragging row 0 to y = 70 passes row 1's middle at 59 but not row 2's
            // at 99, so the target is 1.
            target = i > dragIndex_ ? i - 1 : i;
            break;
        }
    }
    if (target == dragIndex_)
        return;
    // The layout holds just the rows, so the same move in both keeps list and layout indices
    // equal.
    QWidget *row = rows_.takeAt(dragIndex_);
    rows_.insert(target, row);
    column_->removeWidget(row);
    column_->insertWidget(target, row);
    dragIndex_ = target;
}

void ParametersReorderableList::endDrag()
{
    // Copied because the callback runs after both members are reset. The timer is tied to this
    // list, so nothing is reported if the list is destroyed first.
    const int from = dragFrom_;
    const int to = dragIndex_;
    setLifted(rows_.at(to), false);
    dragIndex_ = -1;
    dragFrom_ = -1;
    // Reported once this event is over: the caller may rebuild the rows, this list among them.
    if (from != to && onReorder_)
        QTimer::singleShot(0, this, [this, from, to] { onReorder_(from, to); });
}

void ParametersReorderableList::setLifted(QWidget *row, bool lifted)
{
    if (!lifted) {
        // Qt deletes the installed effect when it is replaced, so the shadow needs no separate
        // cleanup.
        row->setGraphicsEffect(nullptr);
        row->setAutoFillBackground(false);
        return;
    }
    // Drawn lifted on the card's surface while it is carried.
    QPalette palette = row->palette();
    palette.setColor(QPalette::Window, VyrelThemeScope::current().colors.card);
    row->setPalette(palette);
    row->setAutoFillBackground(true);
    auto *shadow = new QGraphicsDropShadowEffect(row);
    QColor ink = VyrelThemeScope::current().colors.foreground;
    ink.setAlphaF(kLiftShadowAlpha);
    shadow->setColor(ink);
    shadow->setBlurRadius(kLiftBlur);
    shadow->setOffset(0, kLiftOffset / 2);
    row->setGraphicsEffect(shadow);
}

} // namespace features::parameters
