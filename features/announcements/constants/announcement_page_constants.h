#pragma once

#include "features/features_namespace.h"

#include <QString>

#include <array>

namespace features::announcements {

// The permission flags a manager can target, in the order of the permission picker's rows.
class AnnouncementPageConstants {
public:
    struct PermissionEntry {
        const char *flagName;
        const char *labelKey;
    };

    static const std::array<PermissionEntry, 8> &permissions();
    // The label key of the flag; `flagName` itself for a name outside the table.
    static QString permissionLabelKey(const QString &flagName);
};

} // namespace features::announcements
