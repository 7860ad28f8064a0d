#pragma once

#include "features/features_namespace.h"

#include <QString>

namespace features::auth {

// The kinds of entries in a user's session history.
enum class SessionEventType {
    login,          // the seat claimed at sign-in
    foreground,     // the holding device came back to the front
    logout,         // a voluntary sign-out
    sessionRevoked, // written by the device that noticed it lost the seat
    adminRevoked,   // written by the administrator's device that revoked the seat
};

// The text stored in an event's "type" field.
QString sessionEventTypeStoredText(SessionEventType type);

} // namespace features::auth
