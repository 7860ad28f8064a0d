#pragma once

#include "features/features_namespace.h"

#include <QString>

#include <optional>

namespace features::auth {

// The field rules of the sign-in form; the e-mail rule is shared by every auth form.
class LoginFormValidation {
public:
    // A translation key for an unusable address (spaces around it do not count), or nothing.
    static std::optional<QString> validateEmail(const std::optional<QString> &text);
    // Any non-empty password passes: sign-in has no length rule.
    static std::optional<QString> validatePassword(const std::optional<QString> &text);
};

} // namespace features::auth
