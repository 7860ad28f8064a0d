#pragma once

#include "features/auth/repositories/user_repository.h"
#include "features/features_namespace.h"

namespace features::auth {

// The user list of the local-only mode: one JSON array of user maps under "app_users" in the
// local preferences. An empty store is given the built-in users on first read. It is never a
// cache or fallback of the back end's list, and nothing of it is ever written into a tenant.
class LocalUserRepository : public UserRepository {
public:
    LocalUserRepository() = default;

    QCoro::Task<QList<AppUser>> getUsers() override;
    // Emits the result of `getUsers` once, then ends.
    UserWatch watchUsers(UsersCallback onUsers, ErrorCallback onError = {}) override;
    QCoro::Task<void> addUser(AppUser user) override;
    // An id that is not in the list changes and saves nothing.
    QCoro::Task<void> updateUser(AppUser user) override;
    QCoro::Task<void> deleteUser(QString userId) override;
    QCoro::Task<void> clearMustChangePassword(QString userId) override;

    // The three built-in users, in order: the root administrator (the deployment's
    // root-administrator address), a sales user and a production user (addresses from the
    // deployment, empty unless it names them).
    static QList<AppUser> builtInUsers();

private:
    static void save(const QList<AppUser> &users);
};

} // namespace features::auth
