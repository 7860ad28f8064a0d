#pragma once

#include "features/assembly_plan/widgets/assembly_plan_day_status.h"
#include "features/features_namespace.h"

#include <QWidget>

class QPainter;

namespace features::assembly_plan {

// The mark under a calendar day's number: "!" on a closed day, the number of jobs on a pill, or
// an empty ring on a free day. The week strip draws the same mark a size larger.
class AssemblyVyrelMonthStatusBadge : public QWidget {
    Q_OBJECT

public:
    enum class Scale { month, overview };

    AssemblyVyrelMonthStatusBadge(const AssemblyPlanDayStatus &status, bool compact, Scale scale = Scale::month,
                                  QWidget *parent = nullptr);

    const AssemblyPlanDayStatus &status() const { return status_; }
    // The text on the badge: "!" when closed, the count when scheduled, else empty.
    QString text() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // A circle up to nine jobs; ten and more widen it into a pill that fits the digits.
    static QSizeF badgeSize(const AssemblyPlanDayStatus &status, bool compact, Scale scale);
    static void paint(QPainter &painter, const QRectF &rect, const AssemblyPlanDayStatus &status, bool compact,
                      Scale scale);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AssemblyPlanDayStatus status_;
    bool compact_;
    Scale scale_;
};

} // namespace features::assembly_plan
