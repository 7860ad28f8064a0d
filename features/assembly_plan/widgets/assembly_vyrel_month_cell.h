#pragma once

#include "features/assembly_plan/models/assembly_plan_item.h"
#include "features/assembly_plan/widgets/assembly_plan_day_status.h"
#include "features/features_namespace.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace features::assembly_plan {

class AssemblyVyrelMonthStatusBadge;

// One day of the month grid: its number over its status badge, coloured by the day's state.
class AssemblyVyrelMonthCell : public QWidget {
    Q_OBJECT

public:
    AssemblyVyrelMonthCell(const AssemblyPlanMonthGridCell &cell, std::optional<AssemblyPlanDayGroup> group,
                           bool isToday, bool isSelected, bool compact, std::function<void()> onTap,
                           QWidget *parent = nullptr);

    const AssemblyPlanMonthGridCell &cell() const { return cell_; }
    const AssemblyPlanDayStatus &status() const { return status_; }
    bool isSelected() const { return isSelected_; }
    AssemblyVyrelMonthStatusBadge *badge() const { return badge_; }
    // The outline this cell draws: the day's state, or the selection's where it takes over.
    QColor outlineColor() const;
    qreal outlineWidth() const;
    QColor fillColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    AssemblyPlanMonthGridCell cell_;
    AssemblyPlanDayStatus status_;
    bool isSelected_;
    bool compact_;
    std::function<void()> onTap_;
    QString dayLabel_;
    AssemblyVyrelMonthStatusBadge *badge_;
};

} // namespace features::assembly_plan
