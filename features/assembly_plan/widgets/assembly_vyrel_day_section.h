#pragma once

#include "features/assembly_plan/models/assembly_plan_item.h"
#include "features/assembly_plan/widgets/assembly_plan_day_context.h"
#include "features/features_namespace.h"

#include <QWidget>

namespace common {
class VyrelItemGroup;
}

namespace features::assembly_plan {

class AssemblyVyrelClosedDaySummary;
class AssemblyVyrelDayHeaderRow;
class AssemblyVyrelDayItemSlot;

// The card of one day: its header, the reason it is closed, and its orders and reservations as
// tiles. With the right to plan it is also where dragged tiles land. The section is the one drop
// target Qt sees; it hands a drag over a tile to that tile's slot first and takes it itself only
// when the slot refuses, so the innermost target that accepts wins.
class AssemblyVyrelDaySection : public QWidget {
    Q_OBJECT

public:
    AssemblyVyrelDaySection(AssemblyPlanDayContext context, const AssemblyPlanDayGroup &group,
                            const QString &languageCode, bool mayWrite, bool isToday, QWidget *parent = nullptr);

    const AssemblyPlanDayGroup &group() const { return group_; }
    AssemblyVyrelDayHeaderRow *header() const { return header_; }
    AssemblyVyrelClosedDaySummary *summary() const { return summary_; }
    const QList<AssemblyVyrelDayItemSlot *> &itemSlots() const { return slots_; }
    // The slot whose tile shows the item with `id`.
    AssemblyVyrelDayItemSlot *slotFor(const QString &id) const;
    // A drag hovers over the card itself (not over a tile that took it).
    bool isGlowing() const { return glowing_; }

    // Anything but a finished order, from a known day other than this one.
    bool canAcceptCrossDay(const AssemblyPlanOrderDrag::Payload &payload) const;

    QColor stripeColor() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    struct Target {
        AssemblyVyrelDayItemSlot *slot = nullptr;
        bool section = false;
        explicit operator bool() const { return slot || section; }
    };

    QWidget *buildTile(const AssemblyPlanItem &item);
    bool mayDropNow() const;
    Target targetAt(const QPoint &position, const AssemblyPlanOrderDrag::Payload &payload) const;
    void showHover(const Target &target, const AssemblyPlanOrderDrag::Payload &payload);
    void clearHover();

    AssemblyPlanDayContext context_;
    AssemblyPlanDayGroup group_;
    QString languageCode_;
    bool mayWrite_;
    bool isToday_;
    AssemblyVyrelDayHeaderRow *header_ = nullptr;
    AssemblyVyrelClosedDaySummary *summary_ = nullptr;
    common::VyrelItemGroup *items_ = nullptr;
    QList<AssemblyVyrelDayItemSlot *> slots_;
    bool glowing_ = false;
};

} // namespace features::assembly_plan
