#pragma once

#include "features/auth/domain/app_user.h"
#include "features/features_namespace.h"
#include "features/offers/services/record_access_target.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace features::offers {

// The working copy of a record's access list, with the tenant's users to show it by.
class RecordAccessController {
public:
    RecordAccessController(QList<auth::AppUser> users, RecordAccessTarget target, std::optional<QString> creatorId,
                           QStringList grantedIds);

    const QList<auth::AppUser> &users() const { return users_; }
    RecordAccessTarget target() const { return target_; }
    const std::optional<QString> &creatorId() const { return creatorId_; }
    // Every granted id, also those that match no user: they are saved back untouched.
    const QStringList &grantedIds() const { return grantedIds_; }

    // The granted ids in list order that resolve to a user.
    QList<auth::AppUser> grantedUsers() const;
    std::optional<auth::AppUser> creatorUser() const;
    QList<auth::AppUser> eligibleUsers() const;

    // Appends the trimmed id when it belongs to an eligible user not yet granted.
    void grantUser(const QString &userId);
    // Removes the first occurrence of the id.
    void revokeUser(const QString &userId);

private:
    QList<auth::AppUser> users_;
    RecordAccessTarget target_;
    std::optional<QString> creatorId_;
    QStringList grantedIds_;
};

} // namespace features::offers
