/*
 * Checks the sign-up fields one by one, borrowing the e-mail rule from the sign-in form and the
 * equality rule from PasswordValidator. Emptiness is tested before the other rules, so an empty
 * field gets its own message.
 */
#include "features/auth/utils/sign_up_form_validation.h"
#include "features/features_namespace.h"

#include "features/auth/utils/login_form_validation.h"
#include "features/auth/utils/password_validator.h"

#include <QList>

namespace features::auth {

std::optional<QString> SignUpFormValidation::validateEmail(const std::optional<QString> &email)
{
    return LoginFormValidation::validateEmail(email);
}

// Five code points are too short and six pass; blanks count, since nothing is trimmed.
std::optional<QString> SignUpFormValidation::validatePassword(const std::optional<QString> &password)
{
    if (!password || password->isEmpty())
        return QStringLiteral("sign_up_password_required");
    // Characters as the user sees them, the way the back end counts them: an emoji is one.
    if (password->toUcs4().size() < kMinimumPasswordLength)
        return QStringLiteral("sign_up_password_too_short");
    return std::nullopt;
}

std::optional<QString> SignUpFormValidation::validatePasswordConfirmation(
    const QString &password, const std::optional<QString> &confirmation)
{
    // Needed before the comparison: an empty password and an empty confirmation would match.
    if (!confirmation || confirmation->isEmpty())
        return QStringLiteral("sign_up_password_confirm_required");
    if (!PasswordValidator::confirmationMatches(password, *confirmation))
        return QStringLiteral("sign_up_password_mismatch");
    return std::nullopt;
}

} // namespace features::auth
