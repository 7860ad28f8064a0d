#pragma once

#include "features/features_namespace.h"

#include <QWidget>

class QLabel;

namespace features::offers {

class PriceAdjustmentState;

// "create_offer_payment_type_label": the chosen payment type, opening the picker of the firm's
// payment types, with a green discount or red surcharge tag when the type adjusts the price.
// A firm without payment types gets no card at all.
class PaymentTypeCard : public QWidget {
    Q_OBJECT

public:
    explicit PaymentTypeCard(PriceAdjustmentState *state, QWidget *parent = nullptr);

    // Opens the picker, as a tap on the row does.
    void openPicker();
    QLabel *valueLabel() const { return value_; }
    QLabel *adjustmentTag() const { return tag_; }

private:
    void refresh();

    PriceAdjustmentState *state_;
    QWidget *panel_ = nullptr;
    QLabel *value_;
    QLabel *tag_;
};

} // namespace features::offers
