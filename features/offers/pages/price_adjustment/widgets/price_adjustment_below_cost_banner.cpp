/*
 * Draws the below-cost warning box in one of two sizes. The text is a child label placed by the
 * layout, while the box and the icon are painted by hand around it, so the layout margins and the
 * paint code must use the same inset and icon size. The constructor flag fixes both sizes for the
 * widget's lifetime.
 */
#include "features/features_namespace.h"
#include "features/offers/pages/price_adjustment/widgets/price_adjustment_below_cost_banner.h"

#include "features/offers/pages/price_adjustment/constants/price_adjustment_constants.h"
#include "ui/theme/app_duziva.h"
#include "ui/theme/app_ui_color_constants.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace features::offers {

namespace {
constexpr char32_t kWarningGlyph = 58695;
} // namespace

PriceAdjustmentBelowCostBanner::PriceAdjustmentBelowCostBanner(bool inline_, QWidget *parent)
    : QWidget(parent)
    , text_(new QLabel(this))
    , inset_(inline_ ? 8 : 12)
    , iconSize_(inline_ ? 14 : 16)
{
    setObjectName(inline_ ? QStringLiteral("priceCardBelowCostWarning") : QStringLiteral("priceAdjustmentBelowCostBanner"));
    text_->setWordWrap(true);
    auto *row = new QHBoxLayout(this);
    // The left margin keeps the label clear of the painted icon: 8 + 14 + 8 = 30 px inline and 12
    // + 16 + 8 = 36 px for the banner.
    row->setContentsMargins(inset_ + iconSize_ + 8, inset_, inset_, inset_);
    row->addWidget(text_, 1);
    VyrelThemeScope::followTheme(this, [this] {
        text_->setFont(VyrelThemeScope::current().typography.step(4).withSize(11).withWeight(700).font());
        QPalette palette = text_->palette();
        palette.setColor(QPalette::WindowText, AppUiColorConstants::adjustmentAlertInk());
        text_->setPalette(palette);
        // The label repaints itself when its palette changes, but the box and the icon belong to
        // this widget and need their own repaint.
        update();
    });
    VyrelThemeScope::translateLabel(text_, QStringLiteral("price_below_cost_warning"));
}

QString PriceAdjustmentBelowCostBanner::text() const
{
    return text_->text();
}

void PriceAdjustmentBelowCostBanner::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(AppUiColorConstants::adjustmentAlertBorder(VyrelThemeScope::isDark()), 1));
    p.setBrush(AppUiColorConstants::adjustmentAlertFill(VyrelThemeScope::isDark()));
    // An inset above 8 marks the larger banner, which gets corners 4 px rounder than the inline
    // form.
    const qreal radius = PriceAdjustmentConstants::kSmallRadius + (inset_ > 8 ? 4 : 0);
    // A pen is centred on its path, so moving the edges in by half a pixel keeps the whole 1 px
    // border inside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    // The icon is anchored to the top inset and not centred, so it stays beside the first line
    // when the text wraps.
    AppDuziva::paint(p, QRectF(inset_, inset_, iconSize_, iconSize_),
                     AppIconData::duziva(kWarningGlyph), iconSize_, AppUiColorConstants::adjustmentAlertInk());
}

} // namespace features::offers
