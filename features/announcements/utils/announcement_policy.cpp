/*
 * Decides who may see an announcement: without a user the answer is no, roots and managers pass by
 * role, and others need their id among the recipients.
 */
#include "features/announcements/utils/announcement_policy.h"

namespace features::announcements {

bool AnnouncementPolicy::canViewAnnouncementForUser(const QStringList &resolvedRecipientUids, const std::optional<auth::AppUser> &user)
{
    if (!user)
        return false;
    if (user->isRoot() || user->isManager())
        return true;
    return resolvedRecipientUids.contains(user->id());
}

} // namespace features::announcements
