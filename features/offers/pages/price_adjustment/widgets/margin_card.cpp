/*
 * Connects a percent counter and an amount field to the shared PriceAdjustmentState and keeps no
 * percent or amount of its own. Taps and edits call the state's methods; the state answers with
 * its changed signal, and refresh() reads the values back into the widgets. A language change runs
 * the same refresh(), because the caption and the hint depend on the language.
 */
#include "features/features_namespace.h"
#include "features/offers/pages/price_adjustment/widgets/margin_card.h"

#include "core/localization/label_translation.h"
#include "core/utils/locale_number_helper.h"
#include "features/offers/controllers/price_adjustment_state.h"
#include "features/offers/pages/price_adjustment/widgets/pa_amount_field.h"
#include "features/offers/pages/price_adjustment/widgets/pa_card_parts.h"
#include "features/offers/pages/price_adjustment/widgets/pa_percent_rate_section.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace features::offers {

namespace {
const QList<int> kSteps{5, 10, 15};
} // namespace

MarginCard::MarginCard(PriceAdjustmentState *state, QWidget *parent)
    : QWidget(parent)
    , state_(state)
{
    setObjectName(QStringLiteral("marginCard"));
    PaPercentRateSection::Config config;
    config.labelKey = QStringLiteral("margin_label");
    config.valueKey = QStringLiteral("margin_value_text");
    config.steps = kSteps;
    config.stepSign = QLatin1Char('+');
    // Stops at zero: from 0.5 a tap asks for max(0, -0.5), which is 0.
    config.onMinus = [this] { state_->setAdditionalMarginPercent(std::max(0.0, state_->additionalMarginPercent() - 1)); };
    config.onPlus = [this] { state_->onAdditionalMarginActivated(state_->additionalMarginPercent() + 1); };
    // A chip adds to the current percent instead of replacing it, so the 15 chip at 10 asks for
    // 25.
    config.onStep = [this](int step) { state_->onAdditionalMarginActivated(state_->additionalMarginPercent() + step); };
    config.onReset = [this] { state_->setAdditionalMarginPercent(0); };
    rate_ = new PaPercentRateSection(std::move(config));

    description_ = PaCardParts::caption();
    PaAmountField::Binding binding;
    binding.text = [state] { return state->amountText(); };
    binding.onEdited = [state](const QString &text) { state->setAmountText(text); };
    binding.onClear = [state] { state->clearAdditionalAmount(); };
    amount_ = new PaAmountField(state, QStringLiteral("additional_amount_field"), std::move(binding));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(PaCardParts::rateAndAmountPanel(QStringLiteral("margin_title"), rate_, description_, amount_));

    connect(state_, &PriceAdjustmentState::changed, this, &MarginCard::refresh);
    VyrelThemeScope::followLanguage(this, [this] { refresh(); });
}

void MarginCard::refresh()
{
    const QString language = LabelTranslation::currentLanguage();
    const QString currency = state_->displayCurrency();
    const double percent = state_->additionalMarginPercent();
    // Minus has an action only above zero, while plus and the steps have no upper limit to
    // respect. The list needs one flag per entry of kSteps, since the section disables a chip that
    // has no flag. The empty optional keeps the caption hidden.
    rate_->refresh(percent, percent > 0, true, QList<bool>(kSteps.size(), true), std::nullopt);
    description_->setText(LabelTranslation::translate(QStringLiteral("amount_description_format"))
                              .replace(QStringLiteral("{currency}"), currency));
    amount_->setCurrencySymbol(PriceAdjustmentState::currencySymbol(currency));
    amount_->setHint(LocaleNumberHelper::format(language, 0, 2));
    // No message is passed, so an invalid amount only marks the frame.
    amount_->setError(!state_->isAmountValid());
}

} // namespace features::offers
