#pragma once

#include "features/assembly_plan/models/assembly_plan_item.h"
#include "features/features_namespace.h"

#include <QWidget>

#include <optional>

namespace features::assembly_plan {

// One tile of a day and, with the write right, the drop target around it: a dragged item lands
// before it, or after it when the item comes down from higher up the same day. The section
// hands drags to it (see AssemblyVyrelDaySection), so the innermost target that accepts wins.
class AssemblyVyrelDayItemSlot : public QWidget {
    Q_OBJECT

public:
    enum class Edge { top, bottom };

    AssemblyVyrelDayItemSlot(bool mayWrite, const AssemblyPlanDayGroup &group, qsizetype index, QWidget *tile,
                             QWidget *parent = nullptr);

    qsizetype index() const { return index_; }
    QWidget *tile() const { return tile_; }
    const QString &itemId() const;

    // Nothing of a finished order, nothing without an id, and nothing dropped onto itself.
    bool canAccept(const AssemblyPlanOrderDrag::Payload &payload) const;
    // Where the insertion line goes while `payload` hovers.
    Edge edgeFor(const AssemblyPlanOrderDrag::Payload &payload) const;
    // The index in the day the dropped item is put at.
    qsizetype insertIndexFor(const AssemblyPlanOrderDrag::Payload &payload) const;

    void showInsertionLine(std::optional<Edge> edge);
    std::optional<Edge> insertionLine() const { return line_; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // Where the dragged item stands in this day now, or -1.
    qsizetype sourceIndex(const AssemblyPlanOrderDrag::Payload &payload) const;
    void placeLine();

    bool mayWrite_;
    AssemblyPlanDayGroup group_;
    qsizetype index_;
    QWidget *tile_;
    QWidget *lineWidget_;
    std::optional<Edge> line_;
};

} // namespace features::assembly_plan
