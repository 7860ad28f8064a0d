#pragma once

#include "cloud/firestore/firebase_firestore.h"
#include "features/auth/models/tenant_bootstrap_result.h"

#include <QCoroTask>


// Writes a new tenant's first documents in one batch: the company document, the product root,
// the default organisation settings and the first user, root administrator and manager with all
// seven permissions. Nothing is written unless the whole batch commits; transient failures are
// retried. The first user's global user record is returned, not written.
class TenantBootstrapWriter {
public:
    explicit TenantBootstrapWriter(cloud::FirebaseFirestore firestore);

    // TenantBootstrapException for a blank uid or e-mail.
    QCoro::Task<TenantBootstrapResult> writeNewTenant(QString uid, QString email);

private:
    cloud::FirebaseFirestore firestore_;
};
