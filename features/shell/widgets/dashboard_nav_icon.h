#pragma once

#include "features/features_namespace.h"
#include "features/shell/models/dashboard_nav_destination.h"

#include <QColor>
#include <QWidget>

namespace features::shell {

// One destination's glyph: filled when selected, plain otherwise, always in the given colour,
// nudged right by 8 % of its size so it looks centred.
class DashboardNavIcon : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal opticalOffsetFactor = 0.08;

    DashboardNavIcon(const DashboardNavDestination &destination, bool selected, qreal size,
                     const QColor &color, QWidget *parent = nullptr);

    static void paint(QPainter &painter, const QRectF &box, const DashboardNavDestination &destination,
                      bool selected, qreal size, const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    DashboardNavDestination destination_;
    bool selected_;
    qreal size_;
    QColor color_;
};

} // namespace features::shell
