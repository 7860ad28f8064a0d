#include "features/auth/utils/password_validator.h"

bool PasswordValidator::confirmationMatches(const QString &password, const QString &confirmation)
{
    return password == confirmation;
}
