#pragma once

#include "features/auth/domain/active_session.h"
#include "features/features_namespace.h"

#include <QString>

#include <optional>

namespace features::settings {

// The texts of the user form's session card. Every label is "-" when there is nothing to show.
class UserSessionDisplay {
public:
    // A session that is held: neither released nor revoked, with a device id and a session id.
    static bool isActive(const std::optional<auth::ActiveSession> &session);
    // Translation key: "user_session_status_active" or "user_session_status_inactive".
    static QString statusLabel(const std::optional<auth::ActiveSession> &session);
    // Local date and time in the current language; "-" without a time after the epoch.
    static QString lastSeenLabel(const std::optional<auth::ActiveSession> &session);
    // The trimmed device name with its first character in upper case.
    static QString deviceLabel(const std::optional<auth::ActiveSession> &session);
    static QString osLabel(const std::optional<auth::ActiveSession> &session);
    static QString ipLabel(const std::optional<auth::ActiveSession> &session);
    static QString appVersionLabel(const std::optional<auth::ActiveSession> &session);

    static constexpr const char *kEmpty = "-";
};

} // namespace features::settings
