#pragma once

#include "features/features_namespace.h"

#include <QString>

#include <optional>

namespace features::auth {

// Why this device lost the user's seat.
enum class SessionRevocationReason {
    adminRevoked,
    otherDeviceLogin,
};

// What the sign-in screen tells a user whose session ended on this device: an administrator
// revoked it, or another device took the seat (named, with its public address, when known).
struct SessionRevocationNotice {
    SessionRevocationReason reason = SessionRevocationReason::otherDeviceLogin;
    std::optional<QString> deviceName;
    std::optional<QString> ip;

    friend bool operator==(const SessionRevocationNotice &, const SessionRevocationNotice &) = default;
};

} // namespace features::auth
