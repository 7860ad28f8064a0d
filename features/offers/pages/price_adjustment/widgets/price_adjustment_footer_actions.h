#pragma once

#include "features/calculator/models/configurator_share_pricing_overlay.h"
#include "features/features_namespace.h"

#include <QWidget>

#include <functional>

namespace common { class AppPrimaryButtonExpanded; }

namespace features::offers {

class PriceAdjustmentState;

// Under the price: the confirm button of the page's mode, and on the phone layouts, for a
// manager or the root user, the configurator's share-with-prices button above it.
class PriceAdjustmentFooterActions : public QWidget {
    Q_OBJECT

public:
    // The share-with-prices button belongs to the configurator; the application hands in how to
    // build it. It gets the page's adjustments of the moment of each share.
    using SharePriceButtonFactory =
        std::function<QWidget *(std::function<calculator::ConfiguratorSharePricingOverlay()> pricingOverlay)>;
    static void setSharePriceButtonFactory(SharePriceButtonFactory factory);

    PriceAdjustmentFooterActions(PriceAdjustmentState *state, bool allowPriceShare, std::function<void()> onConfirm,
                                 QWidget *parent = nullptr);

    AppPrimaryButtonExpanded *confirmButton() const { return confirm_; }
    QWidget *shareButton() const { return share_; }

    // The label key of the confirm button in `state`'s mode.
    static QString confirmLabelKey(const PriceAdjustmentState &state);
    static calculator::ConfiguratorSharePricingOverlay pricingOverlay(const PriceAdjustmentState &state);

private:
    void refreshShare();
    void refreshConfirm();

    PriceAdjustmentState *state_;
    bool allowPriceShare_;
    std::function<void()> onConfirm_;
    QWidget *share_ = nullptr;
    AppPrimaryButtonExpanded *confirm_;
};

} // namespace features::offers
