/*
 * Passes the exception's own class name to std::runtime_error as the what() text.
 */
#include "core/services/firebase_connectivity_blocked_exception.h"

namespace core {

FirebaseConnectivityBlockedException::FirebaseConnectivityBlockedException()
    : std::runtime_error("FirebaseConnectivityBlockedException")
{
}

} // namespace core
