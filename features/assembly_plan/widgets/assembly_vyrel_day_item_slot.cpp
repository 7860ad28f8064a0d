/*
 * Wraps one tile of a day and answers, for an item dragged over it, whether it may land here, at
 * which edge the line shows and which index it gets. It handles no Qt drag events itself: the day
 * section asks these questions and switches the line on and off. The slot works on its own copy of
 * the day, so its answers hold for the day as it was at construction.
 */
#include "features/assembly_plan/widgets/assembly_vyrel_day_item_slot.h"

#include "features/assembly_plan/utils/assembly_plan_grouping.h"
#include "features/assembly_plan/widgets/assembly_plan_day_context.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QPainter>
#include <QVBoxLayout>

namespace features::assembly_plan {

namespace {

constexpr int kInsertionLineHeight = 2;

// The 2 px line that marks where a dropped item will land.
class InsertionLine : public QWidget {
public:
    explicit InsertionLine(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("assemblyPlanInsertionLine"));
        // The line lies on top of the tile and would otherwise take presses meant for it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(rect(), VyrelThemeScope::current().colors.primary);
    }
};

} // namespace

AssemblyVyrelDayItemSlot::AssemblyVyrelDayItemSlot(bool mayWrite, const AssemblyPlanDayGroup &group, qsizetype index,
                                                   QWidget *tile, QWidget *parent)
    : QWidget(parent)
    , mayWrite_(mayWrite)
    , group_(group)
    , index_(index)
    , tile_(tile)
    , lineWidget_(nullptr)
{
    setObjectName(QStringLiteral("assemblyPlanDayItemSlot"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(tile_);
    // Kept out of the layout, so the line floats over the tile and showing it moves nothing.
    lineWidget_ = new InsertionLine(this);
}

const QString &AssemblyVyrelDayItemSlot::itemId() const
{
    // The index counts in the whole day's item list and must lie within it.
    return group_.items.at(index_).id();
}

bool AssemblyVyrelDayItemSlot::canAccept(const AssemblyPlanOrderDrag::Payload &payload) const
{
    if (!mayWrite_ || AssemblyPlanOrderDrag::isCompletedOrder(payload))
        return false;
    const std::optional<QString> id = AssemblyPlanDropPayload::draggedId(payload);
    return id && *id != itemId();
}

// Gives -1 both for a payload without an id and for an item that comes from another day.
qsizetype AssemblyVyrelDayItemSlot::sourceIndex(const AssemblyPlanOrderDrag::Payload &payload) const
{
    const std::optional<QString> id = AssemblyPlanDropPayload::draggedId(payload);
    if (!id)
        return -1;
    for (qsizetype i = 0; i < group_.items.size(); ++i)
        if (group_.items.at(i).id() == *id)
            return i;
    return -1;
}

AssemblyVyrelDayItemSlot::Edge AssemblyVyrelDayItemSlot::edgeFor(const AssemblyPlanOrderDrag::Payload &payload) const
{
    const qsizetype source = sourceIndex(payload);
    // Dragging item 1 over slot 3 marks the bottom edge, because the item comes from above. Item 4
    // over slot 3, or an item from another day (-1), marks the top.
    return source >= 0 && source < index_ ? Edge::bottom : Edge::top;
}

qsizetype AssemblyVyrelDayItemSlot::insertIndexFor(const AssemblyPlanOrderDrag::Payload &payload) const
{
    return AssemblyPlanReorder::resolveInsertIndex(sourceIndex(payload), index_, group_.items.size());
}

void AssemblyVyrelDayItemSlot::showInsertionLine(std::optional<Edge> edge)
{
    // Drag moves arrive in quick succession, so an unchanged edge is not placed again.
    if (line_ == edge)
        return;
    line_ = edge;
    placeLine();
}

void AssemblyVyrelDayItemSlot::resizeEvent(QResizeEvent *)
{
    // No layout manages the line, so its width and bottom position must be worked out again here.
    placeLine();
}

void AssemblyVyrelDayItemSlot::placeLine()
{
    if (!line_) {
        lineWidget_->hide();
        return;
    }
    // In a slot 60 px high the bottom line starts at 58, which keeps both of its pixels inside the
    // widget.
    const int top = *line_ == Edge::top ? 0 : height() - kInsertionLineHeight;
    lineWidget_->setGeometry(0, top, width(), kInsertionLineHeight);
    lineWidget_->show();
    lineWidget_->raise();
}

} // namespace features::assembly_plan
