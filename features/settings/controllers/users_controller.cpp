/*
 * Keeps the list of users in step with the repository for one company and signed-in user.
 * startWatching() opens a watch whose snapshots go through applyUsers(), which filters and sorts
 * the list, announces it and then looks up who is active; reloadAfterEditor() feeds a single read
 * into the same path. generation_ ties this work to its watch: startWatching() and reset() raise
 * it, and a callback or lookup holding an older number gives up. startWatching() itself waits on a
 * completer until the first snapshot is applied or the watch fails.
 */
#include "features/settings/controllers/users_controller.h"
#include "features/features_namespace.h"

#include "core/firebase/company_context.h"
#include "core/services/firebase_connectivity_blocked_exception.h"
#include "core/startup/app_repository_registry.h"
#include "core/utils/caught.h"
#include "core/utils/completer.h"
#include "core/utils/detached_task.h"
#include "features/auth/controllers/auth_controller.h"
#include "features/auth/repositories/global_user_repository.h"
#include "features/auth/repositories/user_repository.h"
#include "features/auth/domain/user_edit_policy.h"

#include <algorithm>

namespace features::settings {

using auth::AppUser;
using auth::UserEditPolicy;

struct UsersController::FirstSnapshot {
    core::Completer<void> completer;
};

UsersController &UsersController::instance()
{
    static UsersController *controller = new UsersController();
    return *controller;
}

void UsersController::setRepositoryForTesting(auth::UserRepository *repository)
{
    repositoryOverride_ = repository;
}

auth::UserRepository &UsersController::repository() const
{
    return repositoryOverride_ ? *repositoryOverride_ : core::AppRepositoryRegistry::userRepository();
}

// Company "acme" and user "42" give "acme:42". A change of either one changes the key, which makes
// startWatching() replace the watch.
std::optional<QString> UsersController::scopeKey() const
{
    const auto &user = auth::AuthController::instance().currentUser();
    if (!user || !core::CompanyContext::instance().isResolved())
        return std::nullopt;
    const QString company = core::CompanyContext::instance().companyId();
    if (company.isEmpty())
        return std::nullopt;
    return company + QLatin1Char(':') + user->id();
}

void UsersController::setLoading(bool value)
{
    if (isLoading_ == value)
        return;
    isLoading_ = value;
    emit isLoadingChanged();
}

// firstSnapshot_ stays set after the first snapshot, so later ones call complete() again; the
// completer has to accept that.
void UsersController::completeFirstSnapshot()
{
    if (firstSnapshot_)
        firstSnapshot_->completer.complete();
}

QCoro::Task<void> UsersController::startWatching()
{
    const std::optional<QString> scope = scopeKey();
    if (!scope) {
        co_await reset();
        co_return;
    }
    if (watch_ && watchScope_ == scope) {
        if (!firstSnapshot_)
            co_return;
        // The completer is copied into the coroutine's frame, so the wait does not reach through
        // firstSnapshot_, which reset() clears.
        const core::Completer<void> pending = firstSnapshot_->completer;
        co_await pending;
        co_return;
    }
    if (watch_)
        watch_->cancel();
    watch_.reset();
    watchScope_ = scope;
    // Scope, generation and first snapshot are in place before watchUsers() is called, so a
    // callback that fires at once finds them. If this watch holds 3 and a reset raises the counter
    // to 4, its late snapshots are dropped.
    const quint64 generation = ++generation_;
    auto first = std::make_shared<FirstSnapshot>();
    firstSnapshot_ = first;
    if (users_.isEmpty())
        setLoading(true);
    try {
        watch_ = repository().watchUsers(
            [this, generation](const QList<AppUser> &users) {
                if (generation != generation_)
                    return;
                // The callback cannot await, so the work runs detached. applyUsers() takes the
                // list by value because this reference may end before its lookup does.
                core::DetachedTask::start(applyUsers(users));
            },
            [this, generation, first](std::exception_ptr) {
                if (generation != generation_)
                    return;
                setLoading(false);
                first->completer.complete();
            });
    } catch (const core::FirebaseConnectivityBlockedException &) {
        // With no users to show, the loading state stays on. The waiter is released all the same,
        // and since watch_ is empty the next call tries again.
        setLoading(users_.isEmpty());
        first->completer.complete();
    }
    const core::Completer<void> pending = first->completer;
    co_await pending;
}

QCoro::Task<void> UsersController::reset()
{
    // Raised first, so that old callbacks and a suspended applyUsers() cannot refill the state
    // cleared below.
    ++generation_;
    if (watch_)
        watch_->cancel();
    watch_.reset();
    watchScope_.reset();
    if (auto first = std::exchange(firstSnapshot_, nullptr))
        first->completer.complete();
    lastUnfiltered_.clear();
    const bool hadUsers = !users_.isEmpty();
    users_.clear();
    if (hadUsers)
        emit usersChanged();
    if (!activeByUserId_.isEmpty()) {
        activeByUserId_.clear();
        emit activeByUserIdChanged();
    }
    if (canManageUsers_) {
        canManageUsers_ = false;
        emit canManageUsersChanged();
    }
    setLoading(false);
    co_return;
}

QCoro::Task<void> UsersController::reloadAfterEditor()
{
    Caught<QList<AppUser>> read = co_await caught(repository().getUsers());
    if (read.error) {
        try {
            std::rethrow_exception(read.error);
        } catch (const core::FirebaseConnectivityBlockedException &) {
            // While the connection is blocked the list already shown stays; other errors
            // propagate.
            co_return;
        }
    }
    co_await applyUsers(*read.value);
}

QCoro::Task<void> UsersController::applyUsers(QList<AppUser> users)
{
    const quint64 generation = generation_;
    const std::optional<AppUser> current = auth::AuthController::instance().currentUser();
    lastUnfiltered_ = users;
    users_ = sortUsersByName(UserEditPolicy::usersVisibleTo(current, users), current);
    emit usersChanged();
    const bool canManage = UserEditPolicy::canShareConfiguratorPrice(current);
    if (canManage != canManageUsers_) {
        canManageUsers_ = canManage;
        emit canManageUsersChanged();
    }

    auth::GlobalUserRepository *globalUsers = core::AppRepositoryRegistry::globalUserRepository();
    if (!globalUsers || !canManage) {
        if (!activeByUserId_.isEmpty()) {
            activeByUserId_.clear();
            emit activeByUserIdChanged();
        }
    } else {
        QStringList ids;
        for (const AppUser &user : users)
            ids.append(user.id());
        // The list has been announced by now, so names do not wait for this lookup. If it fails,
        // the last known states stay and loading still ends.
        Caught<QMap<QString, bool>> active = co_await caught(globalUsers->getActiveStatusByAuthUids(ids));
        // A reset or a new watch meanwhile owns the state now.
        if (generation != generation_)
            co_return;
        if (!active.error && *active.value != activeByUserId_) {
            activeByUserId_ = *active.value;
            emit activeByUserIdChanged();
        }
    }
    setLoading(false);
    completeFirstSnapshot();
}

bool UsersController::isUserActive(const AppUser &user) const
{
    // A user missing from the map counts as active, and without canManageUsers_ everyone does.
    return !(canManageUsers_ && activeByUserId_.value(user.id(), true) == false);
}

bool UsersController::canEditUser(const AppUser &user) const
{
    return UserEditPolicy::canOpenEditor(auth::AuthController::instance().currentUser(), user);
}

int compareUsersByName(const AppUser &a, const AppUser &b)
{
    // The lower-cased names are compared by character code, not by locale: "Çelik" comes after
    // "Zeki", because ç has a higher code than z.
    const int byName = QString::compare(a.name().toLower(), b.name().toLower(), Qt::CaseSensitive);
    if (byName != 0)
        return byName;
    return QString::compare(a.email().toLower(), b.email().toLower(), Qt::CaseSensitive);
}

QList<AppUser> sortUsersByName(const QList<AppUser> &users, const std::optional<AppUser> &currentUser)
{
    QList<AppUser> sorted = users;
    std::stable_sort(sorted.begin(), sorted.end(), [&](const AppUser &a, const AppUser &b) {
        // The signed-in user goes first: "Zoe" stands before "adam" when she is the current user.
        // When both or neither match, the name decides, which keeps the ordering consistent for
        // the sort.
        if (currentUser) {
            const bool aCurrent = a.id() == currentUser->id();
            const bool bCurrent = b.id() == currentUser->id();
            if (aCurrent != bCurrent)
                return aCurrent;
        }
        return compareUsersByName(a, b) < 0;
    });
    return sorted;
}

} // namespace features::settings
