#pragma once

#include "features/features_namespace.h"

#include <QString>

#include <optional>

namespace features::parameters {

// The field checks of the parameter forms. Each gives no value for a valid text, otherwise the
// translated message to show under the field.
class ParametersFormValidators {
public:
    // Present and not blank.
    static std::optional<QString> requiredField(const QString &text);
    // A number above 0 in the language's notation.
    static std::optional<QString> positiveNumber(const QString &text, const QString &languageCode);
    // A number from 0 to 100, both included.
    static std::optional<QString> ratePercent(const QString &text, const QString &languageCode);
};

} // namespace features::parameters
