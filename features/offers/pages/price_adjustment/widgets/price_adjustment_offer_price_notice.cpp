/*
 * Shows a rounded warning box with two prices for as long as the state holds an offer price
 * change. State and language changes both lead to refresh(), which sets the visibility and
 * rebuilds the text; a theme change sets the font and repaints, as paintEvent() reads the colours
 * afresh.
 */
#include "features/features_namespace.h"
#include "features/offers/pages/price_adjustment/widgets/price_adjustment_offer_price_notice.h"

#include "core/localization/label_translation.h"
#include "core/utils/locale_number_helper.h"
#include "features/offers/controllers/price_adjustment_state.h"
#include "features/offers/pages/price_adjustment/constants/price_adjustment_constants.h"
#include "ui/theme/app_warning_panel_colors.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace features::offers {

PriceAdjustmentOfferPriceNotice::PriceAdjustmentOfferPriceNotice(PriceAdjustmentState *state, QWidget *parent)
    : QWidget(parent)
    , state_(state)
    , text_(new QLabel(this))
{
    setObjectName(QStringLiteral("priceAdjustmentOfferPriceNotice"));
    text_->setObjectName(QStringLiteral("priceAdjustmentOfferPriceNoticeText"));
    text_->setWordWrap(true);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->addWidget(text_, 1);
    VyrelThemeScope::colorLabel(text_, &VyrelColorScheme::foreground);
    VyrelThemeScope::followTheme(this, [this] {
        text_->setFont(VyrelThemeScope::current().typography.step(4).withSize(12).withWeight(500).font());
        update();
    });
    VyrelThemeScope::followLanguage(this, [this] { refresh(); });
    connect(state_, &PriceAdjustmentState::changed, this, &PriceAdjustmentOfferPriceNotice::refresh);
}

// Returns the last text built. refresh() does not clear it when the change goes away, so a hidden
// notice can still return an old text.
QString PriceAdjustmentOfferPriceNotice::text() const
{
    return text_->text();
}

void PriceAdjustmentOfferPriceNotice::refresh()
{
    // Without a change the notice is hidden explicitly even when it has no parent yet, so it stays
    // hidden when a parent is shown later.
    const std::optional<OfferPriceChange> &change = state_->offerPriceChange();
    // Unparented, showing would open a window of its own; it shows with its parent then.
    if (parentWidget() || !change)
        setVisible(change.has_value());
    if (!change)
        return;
    const QString language = LabelTranslation::currentLanguage();
    // Both amounts carry the currency code of the change itself, after the number and a space, so
    // they stay comparable whatever currency is selected elsewhere.
    const auto amount = [&](double value) -> QString {
        return LocaleNumberHelper::format(language, value, 2) + QLatin1Char(' ') + change->currencyCode;
    };
    text_->setText(LabelTranslation::translate(QStringLiteral("offer_edit_price_changed_notice"))
                       .replace(QStringLiteral("{offerPrice}"), amount(change->offerPriceInclVat))
                       .replace(QStringLiteral("{todayPrice}"), amount(change->todayPriceInclVat)));
}

void PriceAdjustmentOfferPriceNotice::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(AppWarningPanelColors::border(VyrelThemeScope::isDark()), 1));
    p.setBrush(AppWarningPanelColors::background(VyrelThemeScope::isDark()));
    const qreal radius = PriceAdjustmentConstants::kSmallRadius + 4;
    // The half-pixel inset centres the 1 px pen inside the widget: at 200 x 40 the outline runs
    // from 0.5 to 199.5 and from 0.5 to 39.5, so no edge is cut off.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

} // namespace features::offers
