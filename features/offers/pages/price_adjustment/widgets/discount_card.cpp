/*
 * Lets the user give a discount as a percent or as an amount, with the state as the single keeper
 * of both. Buttons and typing call the state; its changed signal brings refresh(), which reads
 * percent, limits and currency back and hands them to the rate section and the amount field. A
 * language change takes the same way. refresh() also stores the maximum percent that the plus
 * button needs between two refreshes.
 */
#include "features/features_namespace.h"
#include "features/offers/pages/price_adjustment/widgets/discount_card.h"

#include "core/localization/label_translation.h"
#include "core/utils/locale_number_helper.h"
#include "features/offers/controllers/price_adjustment_state.h"
#include "features/offers/pages/price_adjustment/widgets/pa_amount_field.h"
#include "features/offers/pages/price_adjustment/widgets/pa_card_parts.h"
#include "features/offers/pages/price_adjustment/widgets/pa_percent_rate_section.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace features::offers {

namespace {
// Gives both the step buttons and the flags built in refresh(), so the two lists match by
// position.
const QList<int> kSteps{3, 5, 10};
} // namespace

DiscountCard::DiscountCard(PriceAdjustmentState *state, QWidget *parent)
    : QWidget(parent)
    , state_(state)
{
    setObjectName(QStringLiteral("discountCard"));
    PaPercentRateSection::Config config;
    config.labelKey = QStringLiteral("discount_label");
    config.valueKey = QStringLiteral("discount_value_text");
    config.steps = kSteps;
    config.stepSign = QLatin1Char('-');
    // Lowering never activates: the other adjustments stay as they are.
    config.onMinus = [this] { state_->setDiscountPercent(std::max(0.0, state_->discountPercent() - 1)); };
    // Stops at the maximum instead of refusing a last partial step: with a maximum of 7.5, plus at
    // 7 gives 7.5. maxPercent_ is 0 until the first refresh().
    config.onPlus = [this] { state_->onDiscountPercentActivated(std::min(maxPercent_, state_->discountPercent() + 1)); };
    // A step adds to the present percent, so 10 pressed at 5 asks for 15. Nothing is capped here;
    // refresh() works out which steps still fit.
    config.onStep = [this](int step) { state_->onDiscountPercentActivated(state_->discountPercent() + step); };
    config.onReset = [this] { state_->setDiscountPercent(0); };
    rate_ = new PaPercentRateSection(std::move(config));

    description_ = PaCardParts::caption();
    PaAmountField::Binding binding;
    // The typed text lives in the state, not in the card, so a new card on the same state shows it
    // again.
    binding.text = [state] { return state->discountAmountText(); };
    binding.onEdited = [state](const QString &text) { state->setDiscountAmountText(text); };
    binding.onClear = [state] { state->clearDiscountAmount(); };
    amount_ = new PaAmountField(state, QStringLiteral("discount_amount_field"), std::move(binding));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(PaCardParts::rateAndAmountPanel(QStringLiteral("discount_title"), rate_, description_, amount_));

    connect(state_, &PriceAdjustmentState::changed, this, &DiscountCard::refresh);
    VyrelThemeScope::followLanguage(this, [this] { refresh(); });
}

void DiscountCard::refresh()
{
    const QString language = LabelTranslation::currentLanguage();
    const PriceAdjustmentViewData view = state_->buildViewData();
    const DiscountCardLimits limits = state_->discountCardLimits();
    maxPercent_ = limits.maxPercent;
    const double percent = state_->discountPercent();
    // The maximum comes out of a ratio of two prices: a tier's 20 % may arrive as 19.999999…,
    // which must still let 10 % and another 10 % through.
    constexpr double kTolerance = 1e-6;
    QList<bool> steps;
    // At 12 % with a maximum of 20, the steps 3 and 5 fit (15 and 17) and 10 does not (22), which
    // gives true, true, false.
    for (int step : kSteps)
        steps.append(percent + step <= limits.maxPercent + kTolerance);
    const QString caption = LabelTranslation::translate(QStringLiteral("discount_max_dynamic"))
                                .replace(QStringLiteral("{max}"), LocaleNumberHelper::format(language, limits.maxPercent, 0));
    // Minus needs a percent above zero. For plus the tolerance works the other way: a percent
    // within a millionth of the maximum counts as having reached it.
    rate_->refresh(percent, percent > 0, percent + kTolerance < limits.maxPercent, steps, caption);

    description_->setText(LabelTranslation::translate(QStringLiteral("discount_amount_description_format"))
                              .replace(QStringLiteral("{currency}"), view.currencyCode));
    amount_->setCurrencySymbol(view.currencySymbol);
    amount_->setHint(LocaleNumberHelper::format(language, 0, 2));
    QString message;
    if (limits.exceedsMaxAmount) {
        message = LabelTranslation::translate(QStringLiteral("discount_amount_max_error"))
                      .replace(QStringLiteral("{max}"), LocaleNumberHelper::format(language, limits.maxAmountInclVat))
                      .replace(QStringLiteral("{currency}"), view.currencyCode);
    }
    // The message stays empty unless the amount is over its cap; whether the field shows an error
    // is a separate answer from the state.
    amount_->setError(limits.showAmountError, message);
}

} // namespace features::offers
