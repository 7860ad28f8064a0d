/*
 * The message is the class name, whichever of the causes applied.
 */
#include "features/auth/services/auth_user_not_registered_exception.h"

AuthUserNotRegisteredException::AuthUserNotRegisteredException()
    : std::runtime_error("AuthUserNotRegisteredException")
{
}
