#pragma once

#include "features/features_namespace.h"

#include <QWidget>

class QPainter;

namespace features::assembly_plan {

// A small green pill with a check and "Completed" on a finished order's tile.
class AssemblyPlanCompletedOrderBadge : public QWidget {
    Q_OBJECT

public:
    explicit AssemblyPlanCompletedOrderBadge(QWidget *parent = nullptr);

    static QString text();
    static QSizeF badgeSize();
    static void paint(QPainter &painter, const QPointF &topLeft);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace features::assembly_plan
