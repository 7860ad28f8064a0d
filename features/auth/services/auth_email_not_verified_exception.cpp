/*
 * The message is the class name, with no account details.
 */
#include "features/auth/services/auth_email_not_verified_exception.h"

AuthEmailNotVerifiedException::AuthEmailNotVerifiedException()
    : std::runtime_error("AuthEmailNotVerifiedException")
{
}
