#pragma once

#include "cloud/back_end_exception.h"
#include "features/features_namespace.h"

#include <QCoroTask>

namespace features::auth {

// Clears the platform's stored authentication items when the back end reports a broken
// keychain, so that a sign-in can be retried. Only a phone platform offers this; on the desktop
// the platform flag is off and `recover` answers false without touching any channel.
class AuthKeychainRecovery {
public:
    static AuthKeychainRecovery &instance();

    bool platformSupported() const { return platformSupported_; }
    bool isKeychainError(const cloud::BackEndException &error) const;
    QCoro::Task<bool> recover();

private:
    AuthKeychainRecovery();

    const bool platformSupported_;
};

} // namespace features::auth
