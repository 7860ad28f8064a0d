/*
 * Parses a typed price in the language of the settings and names the problem by a translation key.
 */
#include "features/features_namespace.h"
#include "features/parameters/utils/price_parameter_value_validator.h"

#include "core/stores/app_settings.h"
#include "core/utils/locale_number_helper.h"

namespace features::parameters {

std::optional<QString> PriceParameterValueValidator::validateKey(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return QStringLiteral("required_field");
    const auto value = LocaleNumberHelper::tryParse(*text, AppSettings::instance().locale());
    // Zero passes, unlike in positiveNumber; a negative number and text that does not parse both
    // end in "invalid_value".
    if (value && *value >= 0)
        return std::nullopt;
    return QStringLiteral("invalid_value");
}

} // namespace features::parameters
