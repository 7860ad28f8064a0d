#include "core/services/firebase_connectivity_blocked_exception.h"

FirebaseConnectivityBlockedException::FirebaseConnectivityBlockedException()
    : std::runtime_error("FirebaseConnectivityBlockedException")
{
}
