/*
 * Carries its own type name as a fixed what() text.
 */
#include "features/auth/services/tenant_bootstrap_exception.h"

TenantBootstrapException::TenantBootstrapException()
    : std::runtime_error("TenantBootstrapException")
{
}
