/*
 * Compares a password with its repetition; two empty texts match, so emptiness needs its own
 * check.
 */
#include "features/auth/utils/password_validator.h"
#include "features/features_namespace.h"

namespace features::auth {

bool PasswordValidator::confirmationMatches(const QString &password, const QString &confirmation)
{
    return password == confirmation;
}

} // namespace features::auth
