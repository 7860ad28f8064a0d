#include "features/auth/models/session_event_type.h"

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
    return QString();
}
