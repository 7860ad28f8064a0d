/*
 * The message is the class name; it does not name the user.
 */
#include "features/auth/services/auth_user_inactive_exception.h"

AuthUserInactiveException::AuthUserInactiveException()
    : std::runtime_error("AuthUserInactiveException")
{
}
