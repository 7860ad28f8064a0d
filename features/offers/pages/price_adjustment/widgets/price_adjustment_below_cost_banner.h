#pragma once

#include "features/features_namespace.h"

#include <QWidget>

class QLabel;

namespace features::offers {

// The below-cost warning: a red-tinted, red-bordered box with a warning icon and
// "price_below_cost_warning". The banner under the price card (or under the cards on a phone)
// and, smaller, the inline warning inside the price card.
class PriceAdjustmentBelowCostBanner : public QWidget {
    Q_OBJECT

public:
    explicit PriceAdjustmentBelowCostBanner(bool inline_ = false, QWidget *parent = nullptr);

    QString text() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *text_;
    int inset_;
    int iconSize_;
};

} // namespace features::offers
