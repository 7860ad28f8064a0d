#pragma once

#include "features/features_namespace.h"

#include <QString>

namespace features::announcements {

class AnnouncementPushFormatter {
public:
    // The trimmed name, else the trimmed e-mail address.
    static QString resolveSenderDisplayName(const QString &email, const QString &name);
    // "sender: body", or whichever of the two is not empty, both trimmed.
    static QString formatPushBody(const QString &body, const QString &senderName);
};

} // namespace features::announcements
