/*
 * Lets the user type a selling price by hand and shows its lower limit, any error and a
 * comparison. Typing and clearing go to the state, whose changed signal brings refresh(); that
 * method reads the view data and the limits once and fills every label from them. Fonts and
 * colours of the badge and the comparison are set apart from this, in theme callbacks of their
 * own, so refresh() deals with texts and visibility alone.
 */
#include "features/features_namespace.h"
#include "features/offers/pages/price_adjustment/widgets/manual_price_card.h"

#include "core/localization/label_translation.h"
#include "core/utils/locale_number_helper.h"
#include "features/offers/controllers/price_adjustment_state.h"
#include "features/offers/pages/price_adjustment/widgets/pa_amount_field.h"
#include "features/offers/pages/price_adjustment/widgets/pa_card_parts.h"
#include "features/offers/pages/price_adjustment/widgets/pa_section_panel.h"
#include "ui/theme/app_ui_color_constants.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QLabel>
#include <QVBoxLayout>

namespace features::offers {

ManualPriceCard::ManualPriceCard(PriceAdjustmentState *state, QWidget *parent)
    : QWidget(parent)
    , state_(state)
    , badge_(new QLabel)
    , minLabel_(PaCardParts::caption())
    , comparison_(new QLabel)
{
    setObjectName(QStringLiteral("manualPriceCard"));
    badge_->setObjectName(QStringLiteral("manualPriceActiveBadge"));
    badge_->setContentsMargins(6, 1, 6, 1);
    VyrelThemeScope::followTheme(badge_, [this] {
        badge_->setFont(VyrelThemeScope::current().typography.step(4).withSize(9).withWeight(700).font());
        const QColor ink = AppUiColorConstants::adjustmentPositiveInk();
        const QColor fill = AppUiColorConstants::adjustmentPositiveFill(VyrelThemeScope::isDark());
        // HexArgb writes the alpha channel into the style sheet; the default form of name() would
        // drop it and turn a translucent fill opaque.
        badge_->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 4px; }")
                                  .arg(ink.name(QColor::HexArgb), fill.name(QColor::HexArgb)));
    });
    VyrelThemeScope::translateLabel(badge_, QStringLiteral("active_badge"));
    minLabel_->setObjectName(QStringLiteral("manualPriceMinLabel"));
    comparison_->setObjectName(QStringLiteral("manualPriceComparison"));
    comparison_->setWordWrap(true);
    // Uses the palette where the badge uses a style sheet, since this label has no background or
    // rounded corners to draw.
    VyrelThemeScope::followTheme(comparison_, [this] {
        const KorvalineVyrelTheme &theme = VyrelThemeScope::current();
        comparison_->setFont(theme.typography.step(4).withSize(11).withWeight(600).font());
        QPalette palette = comparison_->palette();
        palette.setColor(QPalette::WindowText, theme.colors.foreground);
        comparison_->setPalette(palette);
    });

    PaAmountField::Binding binding;
    // The field keeps no price of its own: it reads its text from the state and reports edits and
    // clearing back to it.
    binding.text = [state] { return state->manualPriceText(); };
    binding.onEdited = [state](const QString &text) { state->setManualPriceText(text); };
    binding.onClear = [state] { state->clearManualPrice(); };
    field_ = new PaAmountField(state, QStringLiteral("manual_price_field"), std::move(binding));

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(PaCardParts::contentInsets());
    column->setSpacing(0);
    column->addWidget(minLabel_);
    column->addSpacing(8);
    column->addWidget(field_);
    column->addSpacing(6);
    column->addWidget(comparison_);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PaSectionPanel(QStringLiteral("manual_price_title"), content, badge_));

    // Connected after the layouts are built: refresh() shows and hides comparison_, and
    // setVisible(true) on a label that has no parent yet would open it as a window of its own.
    connect(state_, &PriceAdjustmentState::changed, this, &ManualPriceCard::refresh);
    VyrelThemeScope::followLanguage(this, [this] { refresh(); });
}

void ManualPriceCard::refresh()
{
    const QString language = LabelTranslation::currentLanguage();
    const PriceAdjustmentViewData view = state_->buildViewData();
    // The same limits go into the badge, the minimum label, the error and the comparison, so the
    // four agree with each other within one refresh.
    const ManualPriceCardLimits limits = state_->manualPriceCardLimits();
    badge_->setVisible(limits.isManualActive);
    minLabel_->setText(state_->manualPriceMinLabel(view.currencyCode, language, limits));
    field_->setCurrencySymbol(view.currencySymbol);
    // The hint is the price without a manual price; it shows only while the field is empty.
    field_->setHint(LocaleNumberHelper::format(language, view.previewInclVat));
    // The state may have no error text; the field then gets an empty one, while showError alone
    // decides whether it is marked.
    field_->setError(limits.showError, state_->manualPriceErrorText(view.currencyCode, language, limits).value_or(QString()));
    comparison_->setVisible(limits.comparisonText.has_value());
    // Without a comparison the label is hidden and also emptied, so no text from an earlier price
    // stays in it.
    comparison_->setText(limits.comparisonText.value_or(QString()));
}

} // namespace features::offers
