/*
 * Gives the exception a fixed `what()` text that carries no detail of the account.
 */
#include "features/auth/services/tenant_resolution_exception.h"

TenantResolutionException::TenantResolutionException()
    : std::runtime_error("TenantResolutionException")
{
}
