/*
 * Maps each session event kind to the fixed text it is stored under, so renaming an enumerator
 * leaves stored data readable as long as the literals stay the same.
 */
#include "features/auth/models/session_event_type.h"
#include "features/features_namespace.h"

namespace features::auth {

QString sessionEventTypeStoredText(SessionEventType type)
{
    switch (type) {
    case SessionEventType::login:
        return QStringLiteral("login");
    case SessionEventType::foreground:
        return QStringLiteral("foreground");
    case SessionEventType::logout:
        return QStringLiteral("logout");
    case SessionEventType::sessionRevoked:
        return QStringLiteral("session_revoked");
    case SessionEventType::adminRevoked:
        return QStringLiteral("admin_revoked");
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return QString();
}

} // namespace features::auth
