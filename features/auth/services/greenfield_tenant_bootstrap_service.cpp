/*
 * Tells an empty database from a used one by reading at most one company document, and hands the
 * founding of the first tenant to the shared writer. The two calls are independent:
 * bootstrapFirstUser does not probe again, so its caller has to ask isGreenfieldProject
 * beforehand.
 */
#include "features/auth/services/greenfield_tenant_bootstrap_service.h"
#include "features/features_namespace.h"

#include "cloud/back_end_exception.h"
#include "core/utils/firestore_retry.h"
#include "features/auth/domain/auth_constants.h"

namespace features::auth {

GreenfieldTenantBootstrapService::GreenfieldTenantBootstrapService(cloud::DocumentStore firestore)
    : firestore_(firestore)
    , writer_(firestore)
{
}

QCoro::Task<bool> GreenfieldTenantBootstrapService::isGreenfieldProject()
{
    const cloud::Query probe =
        firestore_.collection(QString::fromLatin1(AuthConstants::kCompaniesCollection)).limit(1);
    try {
        const auto read = [probe]() { return probe.get(); };
        const cloud::QuerySnapshot snapshot = co_await FirestoreRetry::run(read);
        co_return snapshot.empty();
    } catch (const cloud::BackEndException &e) {
        // Other back-end errors go on to the caller, so an outage is not taken for an installation
        // that already has a tenant.
        if (e.code() != QLatin1String(cloud::codes::kPermissionDenied))
            throw;
    }
    co_return false;
}

QCoro::Task<GlobalUser> GreenfieldTenantBootstrapService::bootstrapFirstUser(QString uid, QString email)
{
    // Only a verified address gets here, so the founder is not held at verification.
    const TenantBootstrapResult result = co_await writer_.writeNewTenant(uid, email, false);
    co_return result.globalUser;
}

} // namespace features::auth
