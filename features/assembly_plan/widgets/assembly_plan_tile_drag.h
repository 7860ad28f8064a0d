#pragma once

#include "features/assembly_plan/widgets/assembly_plan_drag_mime.h"
#include "features/features_namespace.h"

#include <QObject>
#include <QPoint>

#include <functional>

class QDrag;
class QTimer;
class QWidget;

namespace features::assembly_plan {

// Makes a plan tile report taps and, when it may be dragged, start a drag after a long press:
// held for half a second without moving, the tile fades to a ghost in its place and the pointer
// carries a raised copy of it. The long press keeps a quick swipe free for scrolling the list.
class AssemblyPlanTileDrag : public QObject {
    Q_OBJECT

public:
    static constexpr int kLongPressMs = 500;
    static constexpr qreal kGhostOpacity = 0.35;
    // The raised copy never covers more than this share of the window's width.
    static constexpr qreal kRaisedMaxWidthShare = 0.85;
    static constexpr qreal kRaisedRadius = 18;
    static constexpr int kRaisedElevation = 6;

    // Runs a drag to its end. The default is QDrag::exec; tests put one in place that delivers
    // the drag's own data to the targets and returns.
    using Executor = std::function<Qt::DropAction(QDrag *drag)>;

    AssemblyPlanTileDrag(QWidget *tile, AssemblyPlanDragMime payload, bool mayDrag, std::function<void()> onTap);

    bool mayDrag() const { return mayDrag_; }
    const AssemblyPlanDragMime &payload() const { return payload_; }
    // Started by a press on a draggable tile; its timeout starts the drag.
    QTimer *longPressTimer() const { return timer_; }
    bool isDragging() const { return dragging_; }

    // The raised copy the pointer carries, and where on it the pointer holds it.
    QPixmap raisedPixmap(QPoint grabbedAt, QPoint *hotSpot) const;

    static void setExecutorForTesting(Executor executor);
    // A drag of any tile is running. The plan holds back rebuilding its days until it ends: the
    // tile that started the drag must outlive it.
    static bool isAnyDragActive();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void startDrag();

    QWidget *tile_;
    AssemblyPlanDragMime payload_;
    bool mayDrag_;
    std::function<void()> onTap_;
    QTimer *timer_;
    QPoint pressAt_;
    bool pressed_ = false;
    bool dragging_ = false;
};

} // namespace features::assembly_plan
