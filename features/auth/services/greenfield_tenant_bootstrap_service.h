#pragma once

#include "cloud/documents/document_store.h"
#include "features/auth/services/tenant_bootstrap_writer.h"
#include "features/features_namespace.h"

#include <QCoroTask>

namespace features::auth {

// Makes the first tenant of a completely empty installation, with the signing-in account as its
// root administrator. Only an account whose e-mail address the back end has verified may claim
// that: the first sign-in on a new installation must prove it owns the address it names.
class GreenfieldTenantBootstrapService {
public:
    explicit GreenfieldTenantBootstrapService(cloud::DocumentStore firestore);

    // True while the database holds no tenant at all. A refused probe counts as not greenfield.
    QCoro::Task<bool> isGreenfieldProject();
    // Writes the tenant with the account's global user record; gives that record.
    QCoro::Task<GlobalUser> bootstrapFirstUser(QString uid, QString email);

private:
    cloud::DocumentStore firestore_;
    TenantBootstrapWriter writer_;
};

} // namespace features::auth
