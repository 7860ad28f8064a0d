/*
 * Looks for the tenant of a signed-in account in three places, going on only when the one before
 * gave none: the global user record, a legacy user with the same address, and the founding of the
 * first tenant. Each successful path ends by handing a company and a product to `CompanyContext`;
 * the first two run the legacy data copy before that. Gate status is reported along the way, so
 * the waiting user sees which stage is running. The copy is a hook in process-wide state and has
 * to be set before the first sign-in that needs it.
 */
#include "features/auth/services/tenant_resolver_service.h"
#include "features/features_namespace.h"

#include "cloud/back_end_exception.h"
#include "core/firebase/company_context.h"
#include "core/firebase/firebase_service.h"
#include "features/auth/auth_errors.h"
#include "features/auth/repositories/account_repositories.h"
#include "features/auth/repositories/global_user_repository.h"
#include "core/firebase/firestore_path_resolver.h"
#include "features/auth/domain/auth_constants.h"
#include "features/auth/controllers/auth_gate_status_reporter.h"
#include "features/auth/domain/app_user.h"
#include "features/auth/services/auth_service.h"
#include "features/auth/domain/app_user_resolver.h"

#include <QDebug>
#include "core/startup/hook_audit.h"

namespace features::auth {

namespace {

// Held inside the function so that it is built on first use, whichever static initialiser or
// setter asks first.
std::optional<TenantResolverService::LegacyMigration> &legacyMigration()
{
    static std::optional<TenantResolverService::LegacyMigration> value;
    return value;
}

const core::HookAudit::Registration legacyMigrationAudit("TenantResolverService::LegacyMigration", [](core::HookAudit::Sheet &sheet) {
    const std::optional<TenantResolverService::LegacyMigration> &migration = legacyMigration();
    // Without a migration the audit gets an empty function of the same type. `decltype` does not
    // evaluate its operand, so the unset optional is never dereferenced here.
    sheet.hook("isComplete", migration ? migration->isComplete : decltype(migration->isComplete)());
    sheet.hook("migrateIfNeeded", migration ? migration->migrateIfNeeded : decltype(migration->migrateIfNeeded)());
});

void report(const char *key)
{
    AuthGateStatusReporter::report(QString::fromLatin1(key));
}

QString legacyCompany()
{
    return QString::fromLatin1(AuthConstants::kLegacyCompanyId);
}

QString product()
{
    return QString::fromLatin1(AuthConstants::kProductId);
}

// The first document whose "email", trimmed and lower-cased, is `email`; documents without a
// text address are skipped. A refused or failed read finds nothing and is logged with `label`.
QCoro::Task<std::optional<cloud::DocumentSnapshot>> findByEmail(cloud::CollectionReference collection,
                                                                QString email, QString label)
{
    try {
        const cloud::QuerySnapshot snapshot = co_await collection.get();
        for (const cloud::DocumentSnapshot &doc : snapshot.docs()) {
            const cloud::Value value = doc.get(QString::fromLatin1(AppUser::kEmailKey));
            if (value.isString() && normalizeEmail(value.toString()) == email)
                co_return doc;
        }
    } catch (const cloud::BackEndException &e) {
        qDebug().noquote() << label + e.code();
    }
    co_return std::nullopt;
}

} // namespace

// `greenfield_` is built from `firestore_`, so `firestore_` has to stay declared first in the
// class.
TenantResolverService::TenantResolverService()
    : firestore_(FirebaseService::instance().firestore())
    , greenfield_(firestore_)
{
}

void TenantResolverService::setLegacyMigration(std::optional<LegacyMigration> migration)
{
    legacyMigration() = std::move(migration);
}

QCoro::Task<void> TenantResolverService::migrateTenantDataIfNeeded(QString companyId)
{
    const auto &migration = legacyMigration();
    // Both functions are needed; if either is empty, no copy runs and resolving simply goes on.
    if (!migration || !migration->isComplete || !migration->migrateIfNeeded)
        co_return;
    // Asked before the status is reported, so a company whose copy is complete never shows the
    // preparing stage.
    if (migration->isComplete(companyId))
        co_return;
    report(AuthConstants::kGatePreparingWorkspaceData);
    // A failure here reaches the caller before the company is made active, so nobody works in a
    // half-copied tenant.
    co_await migration->migrateIfNeeded(companyId);
}

QCoro::Task<void> TenantResolverService::resolveForAuthenticatedUser(QString uid, QString email)
{
    const QString id = uid.trimmed();
    // The later steps compare and store this normalised form, not the address as it was passed in.
    const QString address = normalizeEmail(email);
    if (id.isEmpty() || address.isEmpty())
        throw TenantResolutionException();

    report(AuthConstants::kGateLookingUpAccount);
    const std::optional<GlobalUser> record = co_await AccountRepositories::globalUsers().getByAuthUid(id);
    // A record with an empty company id counts as no record, and the search goes on with the
    // legacy users.
    if (record && !record->companyId().isEmpty()) {
        // Checked first, so a deactivated account neither starts a data copy nor activates the
        // company.
        if (!record->isActive())
            throw UserInactiveException();
        co_await migrateTenantDataIfNeeded(record->companyId());
        report(AuthConstants::kGateActivatingWorkspace);
        co_await CompanyContext::instance().resolve(record->companyId(), record->productId());
        co_return;
    }

    report(AuthConstants::kGateMatchingLegacyAccount);
    const std::optional<GlobalUser> adopted = co_await tryMigrateLegacyRootUser(id, address);
    if (adopted) {
        co_await migrateTenantDataIfNeeded(legacyCompany());
        // Saved only after the copy has succeeded. The saved record sends the next sign-in down
        // the first path; if the copy fails there is no record yet, and the next sign-in goes
        // through the adoption again.
        co_await AccountRepositories::globalUsers().save(*adopted);
        report(AuthConstants::kGateActivatingWorkspace);
        co_await CompanyContext::instance().resolve(legacyCompany(), product());
        co_return;
    }

    // Only an address the back end has verified may claim the first tenant of an installation.
    bool greenfield = false;
    if (AuthService::instance().isVerifiedAccount(id, address))
        greenfield = co_await greenfield_.isGreenfieldProject();
    // An unverified address and an installation already in use end the same way.
    if (!greenfield)
        throw TenantResolutionException();
    const GlobalUser founder = co_await greenfield_.bootstrapFirstUser(id, address);
    report(AuthConstants::kGateActivatingWorkspace);
    co_await CompanyContext::instance().resolve(founder.companyId(), product());
}

// Searches the legacy company's users first, then the old root collection. The returned record is
// not yet stored; saving it is left to the caller.
QCoro::Task<std::optional<GlobalUser>> TenantResolverService::tryMigrateLegacyRootUser(QString uid, QString email)
{
    // A user record holding an address proves nothing until the account shows it owns it.
    if (!AuthService::instance().isVerifiedAccount(uid, email))
        co_return std::nullopt;
    const GlobalUser adopted(uid, legacyCompany(), email, product(), true, false);
    const FirestorePathResolver legacy(firestore_, legacyCompany(), product());

    const auto companyUser =
        co_await findByEmail(legacy.usersCollection(), email, QStringLiteral("Company user lookup failed: "));
    // The user document already exists inside the company, so nothing has to be written.
    if (companyUser)
        co_return adopted;

    const std::optional<cloud::DocumentSnapshot> old =
        co_await findByEmail(firestore_.collection(QString::fromLatin1(AuthConstants::kLegacyUsersCollection)), email,
                             QStringLiteral("Legacy user lookup failed: "));
    if (!old)
        co_return std::nullopt;
    // Keeps the other fields of the old document and replaces only its id and address with those
    // of the account. The old document itself stays where it is.
    cloud::MapValue copy = old->data();
    copy[QString::fromLatin1(AppUser::kIdKey)] = uid;
    copy[QString::fromLatin1(AppUser::kEmailKey)] = email;
    // Stored under the uid and merged, so fields that only an existing document there has are
    // kept. Should the later save fail, the next sign-in finds this copy through the company
    // lookup.
    co_await legacy.usersCollection().doc(uid).set(copy, cloud::SetOptions::merge());
    co_return adopted;
}

} // namespace features::auth
