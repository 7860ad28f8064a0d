#include "core/services/firestore_organization_settings_service.h"

#include "cloud/documents/field_value.h"
#include "cloud/documents/set_options.h"
#include "core/firebase/firestore_scope.h"
#include "core/models/organization_settings_firestore.h"
#include "core/services/firebase_connectivity_guard.h"
#include "core/services/firebase_write_guard.h"

namespace core {

namespace {

std::optional<cloud::DocumentReference> activeTenantDocument()
{
    const std::optional<FirestorePathResolver> resolver = FirestoreScope::tryActive();
    if (!resolver)
        return std::nullopt;
    return resolver->organizationSettingsDocument();
}

} // namespace

FirestoreOrganizationSettingsService::FirestoreOrganizationSettingsService()
    : documentSource_(&activeTenantDocument)
{
}

FirestoreOrganizationSettingsService::FirestoreOrganizationSettingsService(DocumentSource documentSource)
    : documentSource_(std::move(documentSource))
{
}

QCoro::Task<std::optional<OrganizationSettings>> FirestoreOrganizationSettingsService::fetch() const
{
    co_await FirebaseConnectivityGuard::requireAccess();
    const std::optional<cloud::DocumentReference> document = documentSource_();
    if (!document)
        co_return std::nullopt;
    const cloud::DocumentSnapshot snapshot = co_await document->get();
    if (!snapshot.exists() || snapshot.data().empty())
        co_return std::nullopt;
    co_return OrganizationSettingsFirestore::fromFirestore(snapshot.data());
}

QCoro::Task<bool> FirestoreOrganizationSettingsService::save(OrganizationSettings settings) const
{
    co_await FirebaseWriteGuard::requireWriteAccess();
    const std::optional<cloud::DocumentReference> document = documentSource_();
    if (!document)
        co_return false;
    cloud::MapValue data = OrganizationSettingsFirestore::toFirestore(settings);
    data.insert_or_assign(QString::fromLatin1(OrganizationSettingsFirestore::kUpdatedAt),
                          cloud::FieldValue::serverTimestamp());
    // A merge: fields of the document that this version does not know stay as they are.
    co_await document->set(std::move(data), cloud::SetOptions::merge());
    co_return true;
}

std::optional<cloud::ListenerRegistration> FirestoreOrganizationSettingsService::watch(RecordCallback onRecord,
                                                                                       ErrorCallback onError) const
{
    const std::optional<cloud::DocumentReference> document = documentSource_();
    if (!document)
        return std::nullopt;
    return document->addSnapshotListener(
        [onRecord = std::move(onRecord)](const cloud::DocumentSnapshot &snapshot) {
            if (!snapshot.exists() || snapshot.data().empty())
                onRecord(std::nullopt);
            else
                onRecord(OrganizationSettingsFirestore::fromFirestore(snapshot.data()));
        },
        std::move(onError));
}

} // namespace core
