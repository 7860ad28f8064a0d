/*
 * Keeps a price row's text together with the language it was written in, so the text can be parsed
 * correctly and rewritten when the language changes.
 */
#include "features/features_namespace.h"
#include "features/parameters/models/price_parameter_row_state.h"

#include "core/utils/locale_number_helper.h"

namespace features::parameters {

// text_ is declared before languageCode_, so the value is formatted before languageCode is moved
// from; the declaration order has to stay that way.
PriceParameterRowState::PriceParameterRowState(double value, PriceCurrency currency, QString languageCode)
    : text_(LocaleNumberHelper::format(languageCode, value))
    , currency_(currency)
    , languageCode_(std::move(languageCode))
{
}

bool PriceParameterRowState::reformatForLanguage(const QString &languageCode)
{
    if (languageCode == languageCode_)
        return false;
    // The old language is needed to parse the text, so this comes before the switch.
    const std::optional<double> number = LocaleNumberHelper::tryParse(text_, languageCode_);
    languageCode_ = languageCode;
    if (!number)
        return false;
    const QString formatted = LocaleNumberHelper::format(languageCode_, *number);
    if (formatted == text_)
        return false;
    text_ = formatted;
    return true;
}

PriceParameterRowState::Update PriceParameterRowState::update() const
{
    const std::optional<double> number = LocaleNumberHelper::tryParse(text_, languageCode_);
    return Update{number.value_or(0), currency_, number && *number >= 0};
}

} // namespace features::parameters
