/*
 * Holds the list of granted ids that the access sheet edits, and answers who is shown and who may
 * still be added. Queries match the stored ids against the loaded users on every call, so they
 * reflect each grant or revoke at once. Granting goes through the same eligibility query that
 * callers can read, while revoking edits the list directly.
 */
#include "features/offers/pages/record_access/record_access_controller.h"
#include "features/features_namespace.h"

#include "features/auth/domain/app_user_resolver.h"
#include "features/offers/services/record_access_user_picker_service.h"

namespace features::offers {

RecordAccessController::RecordAccessController(QList<auth::AppUser> users, RecordAccessTarget target,
                                               std::optional<QString> creatorId, QStringList grantedIds)
    : users_(std::move(users))
    , target_(target)
    , creatorId_(std::move(creatorId))
    , grantedIds_(std::move(grantedIds))
{
}

QList<auth::AppUser> RecordAccessController::grantedUsers() const
{
    QList<auth::AppUser> granted;
    for (const QString &id : grantedIds_) {
        if (std::optional<auth::AppUser> user = auth::resolveAppUserById(users_, id))
            granted.append(*user);
    }
    return granted;
}

std::optional<auth::AppUser> RecordAccessController::creatorUser() const
{
    if (!creatorId_)
        return std::nullopt;
    // The id is trimmed before matching, so " u7 " finds user "u7", and an id of blanks alone
    // counts as no creator.
    const QString id = creatorId_->trimmed();
    if (id.isEmpty())
        return std::nullopt;
    for (const auth::AppUser &user : users_) {
        if (user.id() == id)
            return user;
    }
    return std::nullopt;
}

QList<auth::AppUser> RecordAccessController::eligibleUsers() const
{
    return RecordAccessUserPickerService::eligibleUsers(users_, creatorId_, target_, grantedIds_);
}

void RecordAccessController::grantUser(const QString &userId)
{
    // With "u1" granted, " u2 " is trimmed to "u2" and appended if eligible; "u1" again changes
    // nothing.
    const QString id = userId.trimmed();
    if (id.isEmpty() || grantedIds_.contains(id))
        return;
    const QList<auth::AppUser> eligible = eligibleUsers();
    const bool known = std::any_of(eligible.cbegin(), eligible.cend(), [&](const auth::AppUser &user) { return user.id() == id; });
    if (known)
        grantedIds_.append(id);
}

void RecordAccessController::revokeUser(const QString &userId)
{
    // The id is compared exactly as given, without trimming; one that is not in the list leaves it
    // unchanged.
    grantedIds_.removeOne(userId);
}

} // namespace features::offers
