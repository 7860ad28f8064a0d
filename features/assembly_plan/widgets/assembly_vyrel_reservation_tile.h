#pragma once

#include "features/assembly_plan/domain/assembly_reservation.h"
#include "features/assembly_plan/widgets/assembly_plan_text_blocks.h"
#include "features/features_namespace.h"
#include "features/orders/domain/order.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace features::assembly_plan {

class AssemblyPlanTileDrag;

// A placeholder or a day block on a day of the plan: its title, its kind and its details (the
// linked order's work-order line, else its tank text and note).
class AssemblyVyrelReservationTile : public QWidget {
    Q_OBJECT

public:
    AssemblyVyrelReservationTile(const AssemblyReservation &reservation, const std::optional<orders::Order> &linkedOrder,
                                 bool mayDrag, std::function<void()> onTap, QWidget *parent = nullptr);

    const AssemblyReservation &reservation() const { return reservation_; }
    AssemblyPlanTileDrag *drag() const { return drag_; }
    QString text() const { return blocks_.accessibleText(); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AssemblyReservation reservation_;
    AssemblyPlanTextBlocks blocks_;
    AssemblyPlanTileDrag *drag_;
};

} // namespace features::assembly_plan
