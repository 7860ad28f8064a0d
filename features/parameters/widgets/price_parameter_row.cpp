/*
 * Lays out one editable price and keeps state_ as the source of what the row reports. An edit of
 * the text or the currency is first stored in state_, then report() reads value, currency and
 * validity from it and passes them to the callback. relabel() fills the texts, once at
 * construction and again when the language changes.
 */
#include "features/features_namespace.h"
#include "features/parameters/widgets/price_parameter_row.h"

#include "common/inputs/app_labeled_text_field.h"
#include "common/widgets/app_list_divider.h"
#include "core/stores/app_settings.h"
#include "features/parameters/utils/price_parameter_row_labels.h"
#include "features/parameters/utils/price_parameter_value_validator.h"
#include "features/parameters/widgets/price_currency_toggle.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace features::parameters {

namespace {
constexpr int kToggleGap = 24;
} // namespace

PriceParameterRow::PriceParameterRow(const BomPriceParameter &parameter, OnChanged onChanged, bool withDivider,
                                     QWidget *parent)
    : QWidget(parent)
    , key_(parameter.key())
    , storedName_(parameter.name())
    , state_(parameter.value(), parameter.currency(), AppSettings::instance().locale())
    , onChanged_(std::move(onChanged))
{
    setObjectName(QStringLiteral("priceRow_") + key_);
    auto *column = new QVBoxLayout(this);
    // With a divider the bottom margin is 0, so the line ends flush with the row; the spacing
    // added before the divider takes the margin's place.
    column->setContentsMargins(0, 10, 0, withDivider ? 0 : 10);
    column->setSpacing(8);

    auto *header = new QHBoxLayout;
    header->setSpacing(6);
    name_ = new QLabel;
    name_->setObjectName(QStringLiteral("priceRowName"));
    unit_ = new QLabel;
    unit_->setObjectName(QStringLiteral("priceRowUnit"));
    VyrelThemeScope::followTheme(this, [this] {
        name_->setFont(VyrelThemeScope::current().typography.step(4).withSize(13).withWeight(600).font());
        unit_->setFont(VyrelThemeScope::current().typography.step(4).withSize(11).withWeight(400).font());
    });
    VyrelThemeScope::colorLabel(name_, &VyrelColorScheme::foreground);
    VyrelThemeScope::colorLabel(unit_, &VyrelColorScheme::mutedForeground);
    header->addWidget(name_, 0, Qt::AlignBaseline);
    header->addWidget(unit_, 0, Qt::AlignBaseline);
    header->addStretch(1);
    column->addLayout(header);

    AppLabeledTextField::Options options;
    options.keyboardType = AppKeyboardType::numberDecimal;
    options.inputAction = AppTextInputAction::next;
    options.validator = [](const QString &text) { return PriceParameterValueValidator::validateKey(text); };
    options.errorsAreTranslationKeys = true;
    // state_ must take the text before report(), which reads it from there and not from the field.
    options.onChanged = [this](const QString &text) {
        state_.setText(text);
        report();
    };
    field_ = new AppLabeledTextField(options);
    field_->setObjectName(QStringLiteral("priceRowValue"));
    field_->setText(state_.text());
    // Without the setCurrency() call the switch would go on showing the old currency. toggle_ is
    // read through this when a segment is chosen, by which time the assignment is done.
    toggle_ = new PriceCurrencyToggle(state_.currency(), [this](PriceCurrency currency) {
        state_.setCurrency(currency);
        toggle_->setCurrency(currency);
        report();
    });
    auto *input = new QHBoxLayout;
    input->setSpacing(kToggleGap);
    input->addWidget(field_, 1);
    input->addWidget(toggle_, 0, Qt::AlignBottom);
    column->addLayout(input);

    if (withDivider) {
        column->addSpacing(10);
        column->addWidget(new AppListDivider(AppListDivider::Tone::border));
    }

    VyrelThemeScope::followLanguage(this, [this] { relabel(); });
    relabel();
}

void PriceParameterRow::relabel()
{
    // The row keeps only the key and the stored name, so displayName() gets a parameter rebuilt
    // from these, with 0 and tl filling the other two places.
    name_->setText(PriceParameterRowLabels::displayName(BomPriceParameter(key_, storedName_, 0, PriceCurrency::tl)));
    const QString unit = PriceParameterRowLabels::unitLabel(key_);
    unit_->setText(unit);
    unit_->setVisible(!unit.isEmpty());
    // A number typed in the previous language is rewritten in the new one; anything else stays.
    if (state_.reformatForLanguage(AppSettings::instance().locale()))
        field_->setText(state_.text());
}

void PriceParameterRow::report()
{
    if (!onChanged_)
        return;
    // One snapshot supplies all three values, so a currency change also reports the current
    // number, and an edit of the number also reports the current currency.
    const PriceParameterRowState::Update update = state_.update();
    onChanged_(update.value, update.currency, update.isValid);
}

} // namespace features::parameters
