#pragma once

#include "cloud/firestore/firebase_firestore.h"
#include "features/auth/repositories/firestore_global_user_repository.h"
#include "features/auth/services/tenant_bootstrap_writer.h"

#include <QCoroTask>

// Sign-up of a new firm: creates the account, writes the firm's first documents with the account
// as root administrator, saves its global user record (which holds the account at e-mail
// verification) and sends the verification e-mail. A sign-up that fails once the account exists
// takes back what it wrote and removes the account, so the address can be used again.
class TenantRegistrationService {
public:
    TenantRegistrationService();

    // TenantRegistrationException for a blank e-mail or an account without uid; otherwise the
    // failure of the step that failed.
    QCoro::Task<void> registerNewTenant(QString email, QString password);

private:
    // Best effort: every failure here is swallowed, the original failure is what the caller sees.
    QCoro::Task<void> rollBack(QString uid, std::optional<TenantBootstrapResult> written, bool recordSaved);

    cloud::FirebaseFirestore firestore_;
    TenantBootstrapWriter writer_;
    FirestoreGlobalUserRepository globalUsers_;
};
