#pragma once

#include "features/features_namespace.h"

#include <QString>

#include <optional>

namespace features::parameters {

// The check of a typed price: a number of at least 0 in the current language. Gives a translation
// key ("required_field", "invalid_value"), not a text: the field shows the key's translation.
class PriceParameterValueValidator {
public:
    static std::optional<QString> validateKey(const std::optional<QString> &text);
};

} // namespace features::parameters
