/*
 * Stacks the price widgets in one column and switches the banner by the state's view data. The
 * state goes to the notice, the card and the footer and is captured by the refresh lambda, not
 * kept as a member; the confirm callback is moved into the footer.
 */
#include "features/features_namespace.h"
#include "features/offers/pages/price_adjustment/widgets/price_adjustment_summary_panel.h"

#include "features/offers/controllers/price_adjustment_state.h"
#include "features/offers/pages/price_adjustment/constants/price_adjustment_constants.h"
#include "features/offers/pages/price_adjustment/widgets/price_adjustment_below_cost_banner.h"
#include "features/offers/pages/price_adjustment/widgets/price_adjustment_footer_actions.h"
#include "features/offers/pages/price_adjustment/widgets/price_adjustment_offer_price_notice.h"
#include "features/offers/pages/price_adjustment/widgets/price_card.h"

#include <QVBoxLayout>

namespace features::offers {

PriceAdjustmentSummaryPanel::PriceAdjustmentSummaryPanel(PriceAdjustmentState *state, bool allowPriceShare,
                                                         std::function<void()> onConfirm, QWidget *parent)
    : QWidget(parent)
    , priceCard_(new PriceCard(state))
    , banner_(new PriceAdjustmentBelowCostBanner)
    , footer_(new PriceAdjustmentFooterActions(state, allowPriceShare, std::move(onConfirm)))
{
    setObjectName(QStringLiteral("priceAdjustmentSummaryPanel"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(PriceAdjustmentConstants::kGap);
    column->addWidget(new PriceAdjustmentOfferPriceNotice(state));
    column->addWidget(priceCard_);
    column->addWidget(banner_);
    column->addWidget(footer_);
    // Takes up spare height, so the widgets above stay together at the top.
    column->addStretch(1);
    const auto refresh = [this, state] { banner_->setVisible(state->buildViewData().isBelowCost); };
    connect(state, &PriceAdjustmentState::changed, this, refresh);
    // Sets the starting visibility. It has to follow addWidget(), which gives the banner its
    // parent; shown without one it would open as a window.
    refresh();
}

} // namespace features::offers
