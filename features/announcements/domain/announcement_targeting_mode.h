#pragma once

#include "features/features_namespace.h"

#include <QString>

#include <optional>

namespace features::announcements {

// Who an announcement is for: everyone, chosen users, or holders of chosen permissions.
enum class AnnouncementTargetingMode { all, users, permissions };

QString announcementTargetingModeName(AnnouncementTargetingMode mode);
// None for a name that is no mode.
std::optional<AnnouncementTargetingMode> parseAnnouncementTargetingMode(const QString &name);
// "AnnouncementTargetingMode.users"
QString toString(AnnouncementTargetingMode mode);

} // namespace features::announcements
