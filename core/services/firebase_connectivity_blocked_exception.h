#pragma once

#include <stdexcept>

namespace core {

// A remote call was refused because the back end cannot be reached. By the time this is
// thrown the blocking overlay is already up, so callers catch it and show nothing more.
class FirebaseConnectivityBlockedException : public std::runtime_error {
public:
    FirebaseConnectivityBlockedException();
};

} // namespace core
