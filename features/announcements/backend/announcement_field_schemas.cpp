/*
 * Registers the field shapes of announcements and read receipts with the access rules. Shapes
 * bound type and size only; how fields depend on each other is left to the create and write rules.
 */
#include "features/announcements/backend/announcement_field_schemas.h"

#include "features/announcements/domain/company_announcement.h"
#include "features/auth/backend/account_access_rules.h"

namespace features::announcements {

void AnnouncementFieldSchemas::registerIn(cloud::AccessRuleSet &rules)
{
    using cloud::FieldShape;
    // Both lists may be null here, because the mode decides which one is filled: "all" needs both
    // null, "users" only the permissions. The create rule enforces that pairing, and its limit of
    // 8 permissions must match this one.
    const FieldShape targeting = FieldShape::record({
        {"mode", FieldShape::text(16)},
        {"userIds", FieldShape::list(FieldShape::id(), kMaxUsers).orNull()},
        {"permissions", FieldShape::list(FieldShape::text(64), 8).orNull()},
    });
    // A field added to new announcements belongs both here and in the create rule's key list. The
    // version range is wider than that rule, which accepts only 1.
    rules.setFieldSchema(QStringLiteral("companies/{c}/announcements/{id}"),
                         {
                             {CompanyAnnouncement::kIdKey, FieldShape::id()},
                             {CompanyAnnouncement::kTitleKey, FieldShape::text(CompanyAnnouncement::kMaxTitleLength)},
                             {CompanyAnnouncement::kBodyKey, FieldShape::text(CompanyAnnouncement::kMaxBodyLength)},
                             {CompanyAnnouncement::kStatusKey, FieldShape::text(16)},
                             {CompanyAnnouncement::kSentByUserIdKey, FieldShape::id()},
                             {CompanyAnnouncement::kSentByDisplayNameKey, FieldShape::text(auth::AccountAccessRules::kMaxUserNameLength)},
                             {CompanyAnnouncement::kCreatedAtKey, FieldShape::time()},
                             {CompanyAnnouncement::kTargetingKey, targeting},
                             {CompanyAnnouncement::kSchemaVersionKey, FieldShape::whole(0, 1000)},
                         });
    rules.setFieldSchema(QStringLiteral("companies/{c}/users/{uid}/announcement_reads/{doc}"),
                         {{"announcementId", FieldShape::id()}, {"readAt", FieldShape::time()}});
}

} // namespace features::announcements
