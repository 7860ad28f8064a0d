#pragma once

#include "cloud/documents/document_store.h"
#include "features/auth/repositories/global_user_repository.h"
#include "features/features_namespace.h"

namespace features::auth {

// The global user records in global_users/{uid}, outside every tenant. Every call passes the
// connectivity guard (a write refused there fails as not saved, FirebaseWriteBlockedException),
// and every read and write runs under the transient-failure retry. Built
// only with the back end: in the local-only mode the constructor raises the not-initialised
// StateError.
class FirestoreGlobalUserRepository : public GlobalUserRepository {
public:
    FirestoreGlobalUserRepository();

    QCoro::Task<void> save(GlobalUser user) override;
    QCoro::Task<std::optional<GlobalUser>> getByAuthUid(QString uid) override;
    QCoro::Task<void> updateIsActive(QString uid, bool isActive) override;
    QCoro::Task<QMap<QString, bool>> getActiveStatusByAuthUids(QStringList uids) override;

private:
    cloud::DocumentReference document(const QString &uid) const;

    cloud::DocumentStore firestore_;
};

} // namespace features::auth
