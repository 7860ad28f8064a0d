/*
 * The message is the class name; callers distinguish it by type.
 */
#include "features/auth/services/auth_session_missing_exception.h"

AuthSessionMissingException::AuthSessionMissingException()
    : std::runtime_error("AuthSessionMissingException")
{
}
