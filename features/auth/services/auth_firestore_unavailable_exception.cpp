/*
 * The message is the class name; the underlying error is not kept.
 */
#include "features/auth/services/auth_firestore_unavailable_exception.h"

AuthFirestoreUnavailableException::AuthFirestoreUnavailableException()
    : std::runtime_error("AuthFirestoreUnavailableException")
{
}
