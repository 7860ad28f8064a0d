/*
 * Turns targeting modes into names and back. The parser compares its input with the output of the
 * name function, so both directions share one set of spellings.
 */
#include "features/announcements/domain/announcement_targeting_mode.h"

namespace features::announcements {

QString announcementTargetingModeName(AnnouncementTargetingMode mode)
{
    switch (mode) {
    case AnnouncementTargetingMode::all:
        return QStringLiteral("all");
    case AnnouncementTargetingMode::users:
        return QStringLiteral("users");
    case AnnouncementTargetingMode::permissions:
        return QStringLiteral("permissions");
    }
    return QStringLiteral("all");
}

std::optional<AnnouncementTargetingMode> parseAnnouncementTargetingMode(const QString &name)
{
    // A mode missing from this list would still get a name but never parse back. The comparison is
    // case-sensitive: "users" gives the mode, "Users" gives nullopt.
    for (const AnnouncementTargetingMode mode :
         {AnnouncementTargetingMode::all, AnnouncementTargetingMode::users, AnnouncementTargetingMode::permissions}) {
        if (announcementTargetingModeName(mode) == name)
            return mode;
    }
    return std::nullopt;
}

QString toString(AnnouncementTargetingMode mode)
{
    return QStringLiteral("AnnouncementTargetingMode.") + announcementTargetingModeName(mode);
}

} // namespace features::announcements
