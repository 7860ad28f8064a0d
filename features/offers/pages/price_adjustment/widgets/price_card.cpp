/*
 * Shows the selling price and marks it when it is below cost. Each state change runs refresh(),
 * which takes one snapshot of the view data, so the amounts, the warning and the border agree. The
 * border goes through belowCost_: refresh() stores the flag before it asks for a repaint, and the
 * panel's decoration callback reads it.
 */
#include "features/features_namespace.h"
#include "features/offers/pages/price_adjustment/widgets/price_card.h"

#include "features/offers/controllers/price_adjustment_state.h"
#include "features/offers/pages/price_adjustment/widgets/pa_card_parts.h"
#include "features/offers/pages/price_adjustment/widgets/pa_currency_toolbar.h"
#include "features/offers/pages/price_adjustment/widgets/pa_price_summary_rows.h"
#include "features/offers/pages/price_adjustment/widgets/pa_section_panel.h"
#include "features/offers/pages/price_adjustment/widgets/price_adjustment_below_cost_banner.h"
#include "ui/theme/app_ui_color_constants.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QVBoxLayout>

namespace features::offers {

PriceCard::PriceCard(PriceAdjustmentState *state, QWidget *parent)
    : QWidget(parent)
    , state_(state)
    , toolbar_(new PaCurrencyToolbar(state))
    , rows_(new PaPriceSummaryRows(4))
    , warning_(new PriceAdjustmentBelowCostBanner(true))
{
    setObjectName(QStringLiteral("priceCard"));
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(PaCardParts::contentInsets());
    column->setSpacing(0);
    column->addWidget(toolbar_);
    column->addSpacing(12);
    column->addWidget(rows_);
    column->addSpacing(10);
    column->addWidget(warning_);

    // The callback reads the theme and belowCost_ when it is called, not when the panel is built,
    // so the same panel can change its look.
    panel_ = new PaSectionPanel(QStringLiteral("selling_price"), content, nullptr, [this] {
        BoxDecoration look = AppUiColorConstants::cardDecoration(VyrelThemeScope::isDark());
        if (belowCost_) {
            look.borderColor = AppUiColorConstants::adjustmentAlertInk();
            look.borderWidth = 1.5;
        }
        return look;
    });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panel_);

    connect(state_, &PriceAdjustmentState::changed, this, &PriceCard::refresh);
    // Comes last because refresh() uses panel_ and the layout that holds the warning.
    refresh();
}

void PriceCard::refresh()
{
    const PriceAdjustmentViewData view = state_->buildViewData();
    belowCost_ = view.isBelowCost;
    rows_->setPrices(view.currencyCode, view.previewExclVat, view.previewInclVat, view.isBelowCost);
    warning_->setVisible(view.isBelowCost);
    // The gap above the warning goes with it.
    if (auto *column = qobject_cast<QVBoxLayout *>(warning_->parentWidget()->layout())) {
        // A layout skips a hidden widget but not the spacer before it, which would leave 10 px of
        // empty room. In the order built above the warning has index 4 and its gap index 3; an
        // item inserted between them would leave the gap unchanged.
        const int index = column->indexOf(warning_);
        if (QSpacerItem *gap = index > 0 ? column->itemAt(index - 1)->spacerItem() : nullptr) {
            gap->changeSize(0, view.isBelowCost ? 10 : 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
            // A size change on a spacer does not reach its layout by itself, so the cached sizes
            // have to be dropped here.
            column->invalidate();
        }
    }
    panel_->card()->update();
}

} // namespace features::offers
