/*
 * Carries its own type name as a fixed what() text.
 */
#include "features/auth/services/tenant_registration_exception.h"

TenantRegistrationException::TenantRegistrationException()
    : std::runtime_error("TenantRegistrationException")
{
}
