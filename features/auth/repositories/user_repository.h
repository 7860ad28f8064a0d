#pragma once

#include "features/auth/domain/app_user.h"
#include "features/auth/repositories/user_watch.h"
#include "features/features_namespace.h"

#include <QCoroTask>
#include <QList>

#include <exception>
#include <functional>

namespace features::auth {

// The tenant's user records: in the back end when it is used, else in the local preferences.
// Reading repairs on the way (built-in users in an empty local store, root and manager rights).
class UserRepository {
public:
    using UsersCallback = std::function<void(const QList<AppUser> &)>;
    using ErrorCallback = std::function<void(std::exception_ptr)>;

    virtual ~UserRepository() = default;

    virtual QCoro::Task<QList<AppUser>> getUsers() = 0;
    // One list per change, each handled like `getUsers`; `onError` at most once, after which
    // the watch has ended.
    virtual UserWatch watchUsers(UsersCallback onUsers, ErrorCallback onError = {}) = 0;
    // Stores the user's full record, replacing anything under its id.
    virtual QCoro::Task<void> addUser(AppUser user) = 0;
    // Merges the user's full record into the one with its id.
    virtual QCoro::Task<void> updateUser(AppUser user) = 0;
    // An edit of the record a form showed (`shown`): only what changed to `edited` is written, and
    // only while the stored fields it changes still hold what the form showed, so another
    // manager's change meanwhile is never undone (core::StaleCopyError, nothing written, when it
    // touched the same fields or removed the user). The user as stored now. By default the
    // edited record merged whole, for a store this device alone writes.
    virtual QCoro::Task<AppUser> updateUserFrom(AppUser shown, AppUser edited)
    {
        (void)shown;
        QCoro::Task<void> updating = updateUser(edited);
        co_await std::move(updating);
        co_return edited;
    }
    // Removes the record with this id; nothing when there is none.
    virtual QCoro::Task<void> deleteUser(QString userId) = 0;
    // Clears the temporary-password flag alone: a user may change nothing else of its own record,
    // and a full record written over an older one would add fields it never had.
    virtual QCoro::Task<void> clearMustChangePassword(QString userId) = 0;
};

} // namespace features::auth
