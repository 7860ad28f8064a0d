#pragma once

#include "features/features_namespace.h"
#include "features/orders/domain/order.h"
#include "features/orders/domain/rules/order_work_order_display.h"

#include <QWidget>

class QPainter;

namespace features::assembly_plan {

// The narrow column at the start of an order's tile or row: the work-order number when asked
// for, the volume in m³ on a muted box, the material and, for an official project, its mark.
class AssemblyVyrelOrderLeading : public QWidget {
    Q_OBJECT

public:
    static constexpr int kWidth = 64;

    AssemblyVyrelOrderLeading(const orders::Order &order, const QString &languageCode, bool showWorkOrderBadge,
                              QWidget *parent = nullptr);

    QString volumeText() const { return volume_; }
    QString materialText() const { return material_; }
    bool showsOfficial() const { return official_; }
    bool showsWorkOrderBadge() const { return badge_.has_value(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // The compact work-order badge, also drawn at the top of an order tile's text column.
    static QSizeF workOrderBadgeSize(const orders::OrderWorkOrderBadge &badge);
    static void paintWorkOrderBadge(QPainter &painter, const QPointF &topLeft, const orders::OrderWorkOrderBadge &badge);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<orders::OrderWorkOrderBadge> badge_;
    QString volume_;
    QString material_;
    bool stainless_;
    bool official_;
};

} // namespace features::assembly_plan
