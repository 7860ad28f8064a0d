/*
 * The message is the class name; no back-end code is kept.
 */
#include "features/auth/services/auth_firestore_permission_denied_exception.h"

AuthFirestorePermissionDeniedException::AuthFirestorePermissionDeniedException()
    : std::runtime_error("AuthFirestorePermissionDeniedException")
{
}
