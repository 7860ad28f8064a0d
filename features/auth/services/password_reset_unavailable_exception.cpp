/*
 * Carries its own type name as a fixed what() text.
 */
#include "features/auth/services/password_reset_unavailable_exception.h"

PasswordResetUnavailableException::PasswordResetUnavailableException()
    : std::runtime_error("PasswordResetUnavailableException")
{
}
