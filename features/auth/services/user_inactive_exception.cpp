/*
 * Gives the exception a fixed `what()` text without uid or address.
 */
#include "features/auth/services/user_inactive_exception.h"

UserInactiveException::UserInactiveException()
    : std::runtime_error("UserInactiveException")
{
}
