/*
 * Checks the sign-in fields and returns a message key for the first rule broken, or nullopt when
 * the text passes.
 */
#include "features/auth/utils/login_form_validation.h"
#include "features/features_namespace.h"

#include "core/utils/text_parsing_helpers.h"

namespace features::auth {

std::optional<QString> LoginFormValidation::validateEmail(const std::optional<QString> &text)
{
    // An absent text turns into an empty one, so both get the "required" key.
    const QString trimmed = text.value_or(QString()).trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("login_email_required");
    if (!TextParsingHelpers::isValidEmail(trimmed))
        return QStringLiteral("invalid_email");
    return std::nullopt;
}

std::optional<QString> LoginFormValidation::validatePassword(const std::optional<QString> &text)
{
    // Nothing is trimmed here: a password of one blank passes.
    if (!text || text->isEmpty())
        return QStringLiteral("login_password_required");
    return std::nullopt;
}

} // namespace features::auth
