#pragma once

#include "cloud/documents/value.h"
#include "features/announcements/domain/announcement_targeting_mode.h"
#include "features/features_namespace.h"

#include <QStringList>

namespace features::announcements {

// Who an announcement was aimed at. Immutable.
class AnnouncementTargeting {
public:
    static constexpr const char *kModeKey = "mode";
    static constexpr const char *kUserIdsKey = "userIds";
    static constexpr const char *kPermissionsKey = "permissions";

    // Everyone: mode all, both lists empty.
    AnnouncementTargeting() = default;
    static AnnouncementTargeting everyone() { return {}; }
    static AnnouncementTargeting users(QStringList userIds);
    static AnnouncementTargeting permissions(QStringList flagNames);

    // Never fails on lists or a mode of the wrong kind (they fall back to empty and all), but a
    // "mode" that is present and not text fails with FormatException.
    static AnnouncementTargeting fromFirestore(const cloud::MapValue &data);
    // Always three keys; the list of the other modes is null.
    cloud::MapValue toFirestore() const;

    AnnouncementTargetingMode mode() const { return mode_; }
    const QStringList &userIds() const { return userIds_; }
    const QStringList &permissions() const { return permissions_; }

    friend bool operator==(const AnnouncementTargeting &, const AnnouncementTargeting &) = default;

private:
    AnnouncementTargeting(AnnouncementTargetingMode mode, QStringList userIds, QStringList permissions);

    AnnouncementTargetingMode mode_ = AnnouncementTargetingMode::all;
    QStringList userIds_;
    QStringList permissions_;
};

} // namespace features::announcements
