#pragma once

#include "features/features_namespace.h"

#include <QWidget>

class QLabel;

namespace features::offers {

class PaAmountField;
class PriceAdjustmentState;

// "manual_price_title": the price typed by hand with its minimum, the discount or margin it
// means against the base, and the green "active_badge" while a manual price is in force.
class ManualPriceCard : public QWidget {
    Q_OBJECT

public:
    explicit ManualPriceCard(PriceAdjustmentState *state, QWidget *parent = nullptr);

    PaAmountField *priceField() const { return field_; }
    QLabel *minLabel() const { return minLabel_; }
    QLabel *comparisonLabel() const { return comparison_; }
    QLabel *activeBadge() const { return badge_; }

private:
    void refresh();

    PriceAdjustmentState *state_;
    QLabel *badge_;
    QLabel *minLabel_;
    PaAmountField *field_;
    QLabel *comparison_;
};

} // namespace features::offers
