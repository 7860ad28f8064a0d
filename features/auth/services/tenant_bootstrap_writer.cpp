/*
 * Builds the five documents of a new tenant in memory and commits them together. The order
 * matters: the input is checked first, then write access, then the company id is drawn and the
 * documents are built, and only the commit itself is retried. The same id, address and company id
 * go into the documents and into the returned record, so the caller holds what was written.
 */
#include "features/auth/services/tenant_bootstrap_writer.h"
#include "features/features_namespace.h"

#include "cloud/documents/field_value.h"
#include "core/firebase/firestore_path_resolver.h"
#include "core/models/organization_settings.h"
#include "core/models/organization_settings_firestore.h"
#include "core/services/firebase_write_guard.h"
#include "core/utils/firestore_retry.h"
#include "features/auth/auth_errors.h"
#include "features/auth/domain/auth_constants.h"
#include "features/auth/domain/app_user.h"
#include "features/auth/domain/app_user_resolver.h"
#include "features/auth/utils/bootstrap_display_name.h"

namespace features::auth {

namespace {

// Takes its arguments by value, so the coroutine owns what it needs while the commit is pending.
// The user document is replaced whole, while the other four are merged and keep fields they do not
// name. As each attempt gets the same paths, repeating a commit whose answer was lost writes the
// same documents again.
QCoro::Task<void> commitTenant(cloud::DocumentStore firestore, FirestorePathResolver paths, QString uid,
                               cloud::MapValue company, cloud::MapValue root, cloud::MapValue settings,
                               cloud::MapValue user, cloud::MapValue record)
{
    cloud::WriteBatch batch = firestore.batch();
    batch.set(paths.companyDocument(), company, cloud::SetOptions::merge());
    batch.set(paths.productRootDocument(), root, cloud::SetOptions::merge());
    batch.set(paths.organizationSettingsDocument(), settings, cloud::SetOptions::merge());
    batch.set(paths.usersCollection().doc(uid), user);
    batch.set(paths.globalUserDocument(uid), record, cloud::SetOptions::merge());
    co_await batch.commit();
}

} // namespace

TenantBootstrapWriter::TenantBootstrapWriter(cloud::DocumentStore firestore)
    : firestore_(std::move(firestore))
{
}

QCoro::Task<TenantBootstrapResult> TenantBootstrapWriter::writeNewTenant(QString uid, QString email,
                                                                   bool emailVerificationRequired)
{
    // The trimmed uid and normalized address are what gets checked and stored: a uid of only
    // blanks becomes empty and is refused before anything is written.
    const QString id = uid.trimmed();
    const QString address = normalizeEmail(email);
    if (id.isEmpty() || address.isEmpty())
        throw TenantBootstrapException();

    // The firm is the user's first change of all: refused for an unreachable back end, it must
    // say that it was not saved.
    co_await FirebaseWriteGuard::requireWriteAccess();
    const QString productId = QString::fromLatin1(AuthConstants::kProductId);
    // Only the new document's id is taken here; nothing is written yet. It is drawn once, outside
    // the retried step, because an id drawn per attempt could leave a second company behind.
    const QString companyId = firestore_.collection(QString::fromLatin1(AuthConstants::kCompaniesCollection)).doc().id();
    const FirestorePathResolver paths(firestore_, companyId, productId);

    const AppUser firstUser = AppUser(id, deriveBootstrapDisplayName(address), address)
                                  .withIsRoot(true)
                                  .withIsManager(true)
                                  .withAllPermissions();
    cloud::MapValue settings = OrganizationSettingsFirestore::toFirestore(OrganizationSettings::defaults());
    // Replaces any updatedAt among the defaults, so that the time comes from the server's clock
    // and not from this device.
    settings[QStringLiteral("updatedAt")] = cloud::FieldValue::serverTimestamp();

    const cloud::MapValue company{{QStringLiteral("companyId"), companyId},
                                  {QStringLiteral("bootstrappedAt"), cloud::FieldValue::serverTimestamp()}};
    const cloud::MapValue root{{QStringLiteral("productId"), productId},
                               {QStringLiteral("bootstrappedAt"), cloud::FieldValue::serverTimestamp()}};
    const GlobalUser founder(id, companyId, address, productId, true, emailVerificationRequired);
    cloud::MapValue record = founder.toFirestore();
    // Added to the map only: the founder returned below does not carry this time.
    record[QStringLiteral("updatedAt")] = cloud::FieldValue::serverTimestamp();
    // A local copy, so that the lambda below captures the store by value and not through this.
    const cloud::DocumentStore firestore = firestore_;
    const cloud::MapValue user = firstUser.toFirestore();
    // A batch commits once, so every attempt builds its own.
    const auto attempt = [=]() { return commitTenant(firestore, paths, id, company, root, settings, user, record); };
    co_await FirestoreRetry::run(attempt);

    co_return TenantBootstrapResult{founder};
}

} // namespace features::auth
