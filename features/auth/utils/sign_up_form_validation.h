#pragma once

#include "features/features_namespace.h"

#include <QString>

#include <optional>

namespace features::auth {

// The checks of the sign-up form. Each gives the translation key of the message to show, or
// nothing when the text is valid; an absent text counts as empty.
class SignUpFormValidation {
public:
    static constexpr int kMinimumPasswordLength = 6;

    // The one e-mail rule of every auth form.
    static std::optional<QString> validateEmail(const std::optional<QString> &email);
    static std::optional<QString> validatePassword(const std::optional<QString> &password);
    static std::optional<QString> validatePasswordConfirmation(const QString &password,
                                                               const std::optional<QString> &confirmation);
};

} // namespace features::auth
