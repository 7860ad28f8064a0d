#pragma once

#include "features/announcements/domain/announcement_targeting.h"
#include "features/auth/domain/app_user.h"
#include "features/features_namespace.h"

#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace features::announcements {

// Who a targeting reaches among the tenant's users. The sender's screen uses it for its
// estimate; the back end resolves the real recipients with the same rules.
class AnnouncementRecipientEstimator {
public:
    // The users the targeting names, in list order: everyone, the listed ids (unknown ids count
    // for nothing), or the holders of at least one chosen flag (none when no flag is chosen).
    static QList<auth::AppUser> resolveCandidates(const QList<auth::AppUser> &users, const AnnouncementTargeting &targeting);
    // The candidates other than `excludeUserId` who are active: every user when activation does
    // not apply, else everyone the map does not mark false.
    static QList<auth::AppUser> resolveActiveRecipients(const QMap<QString, bool> &activeByUserId, bool activationApplies,
                                                        const QList<auth::AppUser> &users, const AnnouncementTargeting &targeting,
                                                        const std::optional<QString> &excludeUserId = std::nullopt);
    static int estimateActiveRecipients(const QMap<QString, bool> &activeByUserId, bool activationApplies,
                                        const QList<auth::AppUser> &users, const AnnouncementTargeting &targeting,
                                        const std::optional<QString> &excludeUserId = std::nullopt);
    // The flag of that name on the user; false for a name that is no targetable flag.
    static bool permissionValue(const auth::AppUser &user, const QString &flagName);
    static bool isActive(const QMap<QString, bool> &activeByUserId, bool activationApplies, const QString &userId);
};

} // namespace features::announcements
