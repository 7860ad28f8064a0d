#pragma once

#include "features/features_namespace.h"

#include <QWidget>

#include <functional>

namespace features::offers {

class PriceAdjustmentBelowCostBanner;
class PriceAdjustmentFooterActions;
class PriceAdjustmentState;
class PriceCard;

// The right-hand column of the wider layouts: the notice of an edited offer whose price moved, the
// price card, the below-cost banner while a manager's price is below cost, and the footer with the
// confirm button.
class PriceAdjustmentSummaryPanel : public QWidget {
    Q_OBJECT

public:
    PriceAdjustmentSummaryPanel(PriceAdjustmentState *state, bool allowPriceShare, std::function<void()> onConfirm,
                                QWidget *parent = nullptr);

    PriceCard *priceCard() const { return priceCard_; }
    PriceAdjustmentBelowCostBanner *banner() const { return banner_; }
    PriceAdjustmentFooterActions *footer() const { return footer_; }

private:
    PriceCard *priceCard_;
    PriceAdjustmentBelowCostBanner *banner_;
    PriceAdjustmentFooterActions *footer_;
};

} // namespace features::offers
