#pragma once

#include "features/features_namespace.h"

#include <QString>

namespace features::announcements {

// Where the back end stands with one announcement. Stored as the value's name.
enum class AnnouncementSendStatus { pending, sent, partial, failed };

// "pending", "sent", ...
QString announcementSendStatusName(AnnouncementSendStatus status);
// The status whose name equals `name` exactly; `pending` for anything else.
AnnouncementSendStatus parseAnnouncementSendStatus(const QString &name);
// "AnnouncementSendStatus.sent"
QString toString(AnnouncementSendStatus status);
// sent, partial and failed: the back end has finished with the announcement.
bool isFinalStatus(AnnouncementSendStatus status);

} // namespace features::announcements
