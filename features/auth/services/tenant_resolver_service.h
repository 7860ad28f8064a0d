#pragma once

#include "cloud/documents/document_store.h"
#include "features/auth/services/greenfield_tenant_bootstrap_service.h"
#include "features/features_namespace.h"

#include <QCoroTask>

#include <functional>
#include <optional>

namespace features::auth {

// Ties a signed-in account to its tenant and makes that tenant the active one. The account's
// global user record decides; without one, a user of the legacy tenant with the account's
// address is adopted, and on a completely empty installation the first tenant is made with this
// account as root administrator. Adoption and the first-tenant grant both need an address the
// back end has verified. Built only with the back end.
class TenantResolverService {
public:
    // The legacy data copy of the application core: whether a company's copy is complete, and
    // the copy itself.
    struct LegacyMigration {
        std::function<bool(const QString &companyId)> isComplete;
        std::function<QCoro::Task<void>(QString companyId)> migrateIfNeeded;
    };

    TenantResolverService();

    // Raises TenantResolutionException (no tenant, or a blank uid or e-mail),
    // UserInactiveException, or the back end's error.
    QCoro::Task<void> resolveForAuthenticatedUser(QString uid, QString email);

    // Set once by the application; without it no legacy copy is run.
    static void setLegacyMigration(std::optional<LegacyMigration> migration);

private:
    QCoro::Task<void> migrateTenantDataIfNeeded(QString companyId);
    QCoro::Task<std::optional<GlobalUser>> tryMigrateLegacyRootUser(QString uid, QString email);

    cloud::DocumentStore firestore_;
    GreenfieldTenantBootstrapService greenfield_;
};

} // namespace features::auth
