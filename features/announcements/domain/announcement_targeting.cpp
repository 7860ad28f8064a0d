#include "features/announcements/domain/announcement_targeting.h"

#include "features/announcements/domain/announcement_record_reading.h"

namespace features::announcements {

namespace {

cloud::Value listOrNull(const QStringList &list, bool present)
{
    if (!present)
        return cloud::Value();
    cloud::ArrayValue array;
    for (const QString &item : list)
        array.emplace_back(item);
    return cloud::Value(std::move(array));
}

} // namespace

AnnouncementTargeting::AnnouncementTargeting(AnnouncementTargetingMode mode, QStringList userIds, QStringList permissions)
    : mode_(mode)
    , userIds_(std::move(userIds))
    , permissions_(std::move(permissions))
{
}

AnnouncementTargeting AnnouncementTargeting::users(QStringList userIds)
{
    return AnnouncementTargeting(AnnouncementTargetingMode::users, std::move(userIds), {});
}

AnnouncementTargeting AnnouncementTargeting::permissions(QStringList flagNames)
{
    return AnnouncementTargeting(AnnouncementTargetingMode::permissions, {}, std::move(flagNames));
}

AnnouncementTargeting AnnouncementTargeting::fromFirestore(const cloud::MapValue &data)
{
    const QString modeName = AnnouncementRecordReading::optionalText(data, kModeKey).value_or(QStringLiteral("all"));
    return AnnouncementTargeting(parseAnnouncementTargetingMode(modeName).value_or(AnnouncementTargetingMode::all),
                                 AnnouncementRecordReading::stringList(data, kUserIdsKey),
                                 AnnouncementRecordReading::stringList(data, kPermissionsKey));
}

cloud::MapValue AnnouncementTargeting::toFirestore() const
{
    return {
        {QString::fromLatin1(kModeKey), cloud::Value(announcementTargetingModeName(mode_))},
        {QString::fromLatin1(kUserIdsKey), listOrNull(userIds_, mode_ == AnnouncementTargetingMode::users)},
        {QString::fromLatin1(kPermissionsKey), listOrNull(permissions_, mode_ == AnnouncementTargetingMode::permissions)},
    };
}

} // namespace features::announcements
