#pragma once

#include "features/features_namespace.h"

#include <QWidget>

class QLabel;

namespace features::offers {

class PaAmountField;
class PaPercentRateSection;
class PriceAdjustmentState;

// "margin_title": the extra margin counter with its 5, 10 and 15 steps and no upper limit, and
// the extra amount field.
class MarginCard : public QWidget {
    Q_OBJECT

public:
    explicit MarginCard(PriceAdjustmentState *state, QWidget *parent = nullptr);

    PaPercentRateSection *rateSection() const { return rate_; }
    PaAmountField *amountField() const { return amount_; }

private:
    void refresh();

    PriceAdjustmentState *state_;
    PaPercentRateSection *rate_;
    QLabel *description_;
    PaAmountField *amount_;
};

} // namespace features::offers
