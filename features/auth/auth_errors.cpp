#include "features/auth/auth_errors.h"

AuthError::AuthError(const char *typeName, const char *translationKey)
    : std::runtime_error(typeName)
    , translationKey_(translationKey)
{
}

QString AuthError::translationKey() const
{
    return QString::fromLatin1(translationKey_);
}
