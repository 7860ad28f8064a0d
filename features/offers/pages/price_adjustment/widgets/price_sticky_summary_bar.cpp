/*
 * Shows the adjusted prices as a card that follows the shared adjustment state. Each change signal
 * rebuilds the view data, passes the prices to the child rows and stores the below-cost flag,
 * which the next paint reads to choose the border. A theme change only needs a repaint, because
 * the card's look is worked out afresh in paintEvent.
 */
#include "features/features_namespace.h"
#include "features/offers/pages/price_adjustment/widgets/price_sticky_summary_bar.h"

#include "features/offers/controllers/price_adjustment_state.h"
#include "features/offers/pages/price_adjustment/constants/price_adjustment_constants.h"
#include "features/offers/pages/price_adjustment/widgets/pa_price_summary_rows.h"
#include "ui/theme/app_ui_color_constants.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QPainter>
#include <QVBoxLayout>

namespace features::offers {

PriceStickySummaryBar::PriceStickySummaryBar(PriceAdjustmentState *state, QWidget *parent)
    : QWidget(parent)
    , state_(state)
    , rows_(new PaPriceSummaryRows(0))
{
    setObjectName(QStringLiteral("priceStickySummaryBar"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 10, 16, 10);
    // Equal stretches above and below keep the rows vertically centred when the bar is taller than
    // they are.
    column->addStretch(1);
    column->addWidget(rows_);
    column->addStretch(1);
    connect(state_, &PriceAdjustmentState::changed, this, &PriceStickySummaryBar::refresh);
    VyrelThemeScope::followTheme(this, [this] { update(); });
    // The signal reports later changes only, so the first values are pulled here, once rows_ is in
    // place.
    refresh();
}

void PriceStickySummaryBar::refresh()
{
    const PriceAdjustmentViewData view = state_->buildViewData();
    belowCost_ = view.isBelowCost;
    rows_->setPrices(view.currencyCode, view.previewExclVat, view.previewInclVat, view.isBelowCost);
    update();
}

void PriceStickySummaryBar::paintEvent(QPaintEvent *)
{
    BoxDecoration look = AppUiColorConstants::cardDecoration(VyrelThemeScope::isDark());
    look.radius = PriceAdjustmentConstants::kCardRadius;
    if (belowCost_) {
        look.borderColor = AppUiColorConstants::adjustmentAlertInk();
        look.borderWidth = 1.5;
    }
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    look.paint(p, QRectF(rect()));
}

} // namespace features::offers
