#pragma once

#include "cloud/documents/document_store.h"
#include "features/auth/models/tenant_bootstrap_result.h"
#include "features/features_namespace.h"

#include <QCoroTask>

namespace features::auth {

// Writes a new tenant's first documents in one batch: the company document, the product root,
// the default organisation settings, the first user, root administrator and manager with all
// seven permissions, and that user's global user record. Nothing is written unless the whole
// batch commits, so an account either has its firm complete or none of it; transient failures
// are retried. The global user record written is returned.
class TenantBootstrapWriter {
public:
    explicit TenantBootstrapWriter(cloud::DocumentStore firestore);

    // TenantBootstrapException for a blank uid or e-mail; FirebaseWriteBlockedException when the
    // back end cannot be reached. `emailVerificationRequired` holds the
    // founder at e-mail verification (a sign-up) or not (an address already verified).
    QCoro::Task<TenantBootstrapResult> writeNewTenant(QString uid, QString email, bool emailVerificationRequired);

private:
    cloud::DocumentStore firestore_;
};

} // namespace features::auth
