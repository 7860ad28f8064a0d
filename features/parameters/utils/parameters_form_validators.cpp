/*
 * Checks field text in stages: positiveNumber and ratePercent first pass it to requiredField, so a
 * blank field gets the required message, and only then parse it in the given language and test its
 * range.
 */
#include "features/features_namespace.h"
#include "features/parameters/utils/parameters_form_validators.h"

#include "core/localization/label_translation.h"
#include "core/utils/locale_number_helper.h"

namespace features::parameters {

std::optional<QString> ParametersFormValidators::requiredField(const QString &text)
{
    if (text.trimmed().isEmpty())
        return LabelTranslation::translate(QStringLiteral("required_field"));
    return std::nullopt;
}

std::optional<QString> ParametersFormValidators::positiveNumber(const QString &text, const QString &languageCode)
{
    if (auto error = requiredField(text))
        return error;
    const auto value = LocaleNumberHelper::tryParse(text.trimmed(), languageCode);
    // Zero is refused although it parses; 0.01 passes.
    if (!value || *value <= 0)
        return LabelTranslation::translate(QStringLiteral("please_enter_valid_number"));
    return std::nullopt;
}

std::optional<QString> ParametersFormValidators::ratePercent(const QString &text, const QString &languageCode)
{
    if (auto error = requiredField(text))
        return error;
    const auto value = LocaleNumberHelper::tryParse(text.trimmed(), languageCode);
    // Text that does not parse shares the message with values outside the range; 0 and 100 pass,
    // -1 and 100.5 do not.
    if (!value || *value < 0 || *value > 100)
        return LabelTranslation::translate(QStringLiteral("please_enter_ratio_between_0_100"));
    return std::nullopt;
}

} // namespace features::parameters
