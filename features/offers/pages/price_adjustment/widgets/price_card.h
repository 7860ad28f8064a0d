#pragma once

#include "features/features_namespace.h"

#include <QWidget>

namespace features::offers {

class PaCurrencyToolbar;
class PaPriceSummaryRows;
class PaSectionPanel;
class PriceAdjustmentBelowCostBanner;
class PriceAdjustmentState;

// "selling_price": the currency toolbar, the selling price of one tank excl. and incl. VAT, and
// while a manager's price is below cost a red border, red amounts and an inline warning.
class PriceCard : public QWidget {
    Q_OBJECT

public:
    explicit PriceCard(PriceAdjustmentState *state, QWidget *parent = nullptr);

    PaCurrencyToolbar *toolbar() const { return toolbar_; }
    PaPriceSummaryRows *rows() const { return rows_; }
    PriceAdjustmentBelowCostBanner *inlineWarning() const { return warning_; }
    bool showsAlertBorder() const { return belowCost_; }

private:
    void refresh();

    PriceAdjustmentState *state_;
    PaSectionPanel *panel_;
    PaCurrencyToolbar *toolbar_;
    PaPriceSummaryRows *rows_;
    PriceAdjustmentBelowCostBanner *warning_;
    bool belowCost_ = false;
};

} // namespace features::offers
