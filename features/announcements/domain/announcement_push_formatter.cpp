#include "features/announcements/domain/announcement_push_formatter.h"

namespace features::announcements {

QString AnnouncementPushFormatter::resolveSenderDisplayName(const QString &email, const QString &name)
{
    const QString trimmedName = name.trimmed();
    return trimmedName.isEmpty() ? email.trimmed() : trimmedName;
}

QString AnnouncementPushFormatter::formatPushBody(const QString &body, const QString &senderName)
{
    const QString trimmedBody = body.trimmed();
    const QString trimmedSender = senderName.trimmed();
    if (trimmedSender.isEmpty())
        return trimmedBody;
    if (trimmedBody.isEmpty())
        return trimmedSender;
    return trimmedSender + QStringLiteral(": ") + trimmedBody;
}

} // namespace features::announcements
