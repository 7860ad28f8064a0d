#pragma once

#include "features/features_namespace.h"

#include <QWidget>

class QLabel;

namespace features::offers {

class PriceAdjustmentState;

// While an offer is edited whose stored price differs from what its terms give at today's
// prices: an amber notice with both prices, so nobody saves a price the customer was never
// quoted without seeing it. Hidden otherwise.
class PriceAdjustmentOfferPriceNotice : public QWidget {
    Q_OBJECT

public:
    explicit PriceAdjustmentOfferPriceNotice(PriceAdjustmentState *state, QWidget *parent = nullptr);

    QString text() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();

    PriceAdjustmentState *state_;
    QLabel *text_;
};

} // namespace features::offers
