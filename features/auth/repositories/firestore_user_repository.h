#pragma once

#include "cloud/documents/collection_reference.h"
#include "cloud/documents/query_snapshot.h"
#include "features/auth/repositories/user_repository.h"
#include "features/features_namespace.h"

namespace features::auth {

// The tenant's user records in companies/{companyId}/users, one document per user under its id.
// The collection is resolved afresh at every call, so a change of tenant takes effect at once.
// Every call passes the connectivity guard first (a write refused there fails as not saved,
// FirebaseWriteBlockedException); failures reach the caller unchanged, with no local fallback.
//
// An empty collection is returned as an empty list: a device's local list and the built-in users
// are never written into a tenant (a tenant's first user is written when the tenant is made).
class FirestoreUserRepository : public UserRepository {
public:
    FirestoreUserRepository() = default;

    QCoro::Task<QList<AppUser>> getUsers() override;
    UserWatch watchUsers(UsersCallback onUsers, ErrorCallback onError = {}) override;
    QCoro::Task<void> addUser(AppUser user) override;
    QCoro::Task<void> updateUser(AppUser user) override;
    QCoro::Task<AppUser> updateUserFrom(AppUser shown, AppUser edited) override;
    QCoro::Task<void> deleteUser(QString userId) override;
    QCoro::Task<void> clearMustChangePassword(QString userId) override;

private:
    static cloud::CollectionReference collection();
    // Maps the documents (the path's id wins over a stored "id"), runs the root and manager
    // migrations and writes every user back when either changed something.
    static QCoro::Task<QList<AppUser>> handleSnapshot(cloud::QuerySnapshot snapshot);
};

} // namespace features::auth
