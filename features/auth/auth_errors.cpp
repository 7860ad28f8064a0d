/*
 * Passes the type name to std::runtime_error as the what() text and converts the stored Latin-1
 * key to a QString on request.
 */
#include "features/auth/auth_errors.h"
#include "features/features_namespace.h"

namespace features::auth {

AuthError::AuthError(const char *typeName, const char *translationKey)
    : std::runtime_error(typeName)
    , translationKey_(translationKey)
{
}

QString AuthError::translationKey() const
{
    return QString::fromLatin1(translationKey_);
}

} // namespace features::auth
