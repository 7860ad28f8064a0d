#pragma once

#include "features/auth/domain/app_user.h"
#include "features/auth/repositories/user_watch.h"
#include "features/features_namespace.h"

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace features::auth {
class UserRepository;
}

namespace features::settings {

// The process-wide live list of the tenant's users as the signed-in user may see them: the users
// page and the announcement composer share one watch. Sign-out resets it.
class UsersController : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool canManageUsers READ canManageUsers NOTIFY canManageUsersChanged)

public:
    static UsersController &instance();

    // Users visible to the signed-in user, the signed-in user first, then by name and e-mail.
    const QList<auth::AppUser> &users() const { return users_; }
    // The global records' activation flags; empty unless the signed-in user manages users.
    const QMap<QString, bool> &activeByUserId() const { return activeByUserId_; }
    // The signed-in user was a manager or root when the last list was applied.
    bool canManageUsers() const { return canManageUsers_; }
    bool isLoading() const { return isLoading_; }

    // Starts the watch for the signed-in user's tenant, or joins the one already running for
    // it. Completes once its first list is applied or the watch failed. Without a signed-in
    // user or tenant it resets instead.
    QCoro::Task<void> startWatching();
    // Stops the watch and empties everything.
    QCoro::Task<void> reset();
    // Reads the list once and applies it; an unreachable back end is ignored, other failures
    // propagate.
    QCoro::Task<void> reloadAfterEditor();

    // True unless users are managed here and the user's global record says inactive.
    bool isUserActive(const auth::AppUser &user) const;
    bool canEditUser(const auth::AppUser &user) const;

    // Tests: the repository to read instead of the registry's (null puts the registry's back).
    void setRepositoryForTesting(auth::UserRepository *repository);

signals:
    void usersChanged();
    void activeByUserIdChanged();
    void canManageUsersChanged();
    void isLoadingChanged();

private:
    UsersController() = default;

    auth::UserRepository &repository() const;
    std::optional<QString> scopeKey() const;
    QCoro::Task<void> applyUsers(QList<auth::AppUser> users);
    void setLoading(bool value);
    void completeFirstSnapshot();

    auth::UserRepository *repositoryOverride_ = nullptr;
    QList<auth::AppUser> users_;
    QMap<QString, bool> activeByUserId_;
    bool canManageUsers_ = false;
    bool isLoading_ = false;
    QList<auth::AppUser> lastUnfiltered_;
    std::optional<auth::UserWatch> watch_;
    std::optional<QString> watchScope_;
    // Bumped by every start and reset, so a list from a replaced watch is never applied.
    quint64 generation_ = 0;
    struct FirstSnapshot;
    std::shared_ptr<FirstSnapshot> firstSnapshot_;
};

// A copy sorted for display: the current user first, then `compareUsersByName`.
QList<auth::AppUser> sortUsersByName(const QList<auth::AppUser> &users, const std::optional<auth::AppUser> &currentUser);
// Lower-cased names by character code, then lower-cased e-mail addresses; negative, 0 or positive.
int compareUsersByName(const auth::AppUser &a, const auth::AppUser &b);

} // namespace features::settings
