#pragma once

#include "features/assembly_plan/widgets/assembly_plan_text_blocks.h"
#include "features/features_namespace.h"
#include "features/orders/domain/order.h"

#include <QWidget>

#include <functional>

namespace features::assembly_plan {

class AssemblyPlanTileDrag;
class AssemblyVyrelOrderLeading;

// An order on a day of the plan: the leading column, then the customer, the town, the
// work-order line or badge, and its marks (completed, days it spans, on hold). A tap opens its
// actions; with the right, a long press picks it up to move it.
class AssemblyVyrelOrderTile : public QWidget {
    Q_OBJECT

public:
    AssemblyVyrelOrderTile(const orders::Order &order, const QString &dateKey, const QString &languageCode,
                           bool mayDrag, std::function<void()> onTap, QWidget *parent = nullptr);

    const orders::Order &order() const { return order_; }
    bool isCompleted() const { return completed_; }
    AssemblyPlanTileDrag *drag() const { return drag_; }
    // The texts shown, in order, for a screen reader and for tests.
    QString text() const { return blocks_.accessibleText(); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    orders::Order order_;
    bool completed_;
    AssemblyPlanTextBlocks blocks_;
    AssemblyVyrelOrderLeading *leading_;
    AssemblyPlanTileDrag *drag_;
};

} // namespace features::assembly_plan
