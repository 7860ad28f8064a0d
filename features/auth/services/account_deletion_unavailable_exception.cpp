/*
 * The message is the class name; callers distinguish it by type.
 */
#include "features/auth/services/account_deletion_unavailable_exception.h"

AccountDeletionUnavailableException::AccountDeletionUnavailableException()
    : std::runtime_error("AccountDeletionUnavailableException")
{
}
