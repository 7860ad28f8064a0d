#pragma once

#include "features/features_namespace.h"

#include <QWidget>

class QLabel;

namespace features::offers {

class PaAmountField;
class PaPercentRateSection;
class PaSectionPanel;
class PriceAdjustmentState;

// "discount_title": the discount percent counter with its 3, 5 and 10 steps up to the user's
// maximum, and the discount amount field with its cap message.
class DiscountCard : public QWidget {
    Q_OBJECT

public:
    explicit DiscountCard(PriceAdjustmentState *state, QWidget *parent = nullptr);

    PaPercentRateSection *rateSection() const { return rate_; }
    PaAmountField *amountField() const { return amount_; }

private:
    void refresh();

    PriceAdjustmentState *state_;
    PaPercentRateSection *rate_;
    QLabel *description_;
    PaAmountField *amount_;
    double maxPercent_ = 0;
};

} // namespace features::offers
