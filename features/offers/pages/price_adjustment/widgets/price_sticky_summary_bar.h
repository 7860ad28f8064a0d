#pragma once

#include "features/features_namespace.h"

#include <QWidget>

namespace features::offers {

class PaPriceSummaryRows;
class PriceAdjustmentState;

// The compact price bar that takes the price card's place when the phone layout's header has
// collapsed: the two summary rows in the shared card, with a red border below cost.
class PriceStickySummaryBar : public QWidget {
    Q_OBJECT

public:
    explicit PriceStickySummaryBar(PriceAdjustmentState *state, QWidget *parent = nullptr);

    PaPriceSummaryRows *rows() const { return rows_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();

    PriceAdjustmentState *state_;
    PaPriceSummaryRows *rows_;
    bool belowCost_ = false;
};

} // namespace features::offers
