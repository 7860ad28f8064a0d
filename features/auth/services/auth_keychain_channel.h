#pragma once

#include "features/features_namespace.h"

#include <QCoroTask>

namespace features::auth {

// The native side of keychain recovery: clears the stored authentication items of the
// platform's credential store. No plugin of the desktop host serves it.
class AuthKeychainChannel {
public:
    virtual ~AuthKeychainChannel() = default;
    virtual QCoro::Task<void> clearFirebaseAuthItems() = 0;
};

} // namespace features::auth
