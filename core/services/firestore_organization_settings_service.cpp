/*
 * Binds the generic settings document to the organisation settings record and forwards each call
 * to it. Guards, tenant lookup and merging all happen in that document class; this one adds only
 * the conversion to and from stored fields.
 */
#include "core/services/firestore_organization_settings_service.h"

#include "core/models/organization_settings_firestore.h"

namespace core {

// The decoder is named explicitly because the conversion lives in OrganizationSettingsFirestore,
// not in the record's own fromFirestore, which is the default.
FirestoreOrganizationSettingsService::FirestoreOrganizationSettingsService()
    : document_(&FirestorePathResolver::organizationSettingsDocument, &OrganizationSettingsFirestore::fromFirestore)
{
}

FirestoreOrganizationSettingsService::FirestoreOrganizationSettingsService(DocumentSource documentSource)
    : document_(std::move(documentSource), &OrganizationSettingsFirestore::fromFirestore)
{
}

QCoro::Task<std::optional<OrganizationSettings>> FirestoreOrganizationSettingsService::fetch() const
{
    auto fetching = document_.fetch();
    co_return co_await fetching;
}

QCoro::Task<bool> FirestoreOrganizationSettingsService::save(OrganizationSettings settings) const
{
    // A merge: fields of the document that this version does not know stay as they are.
    auto saving = document_.save(OrganizationSettingsFirestore::toFirestore(settings), FirmDocument::Access::write);
    co_return co_await saving;
}

std::optional<cloud::ListenerRegistration> FirestoreOrganizationSettingsService::watch(RecordCallback onRecord,
                                                                                       ErrorCallback onError) const
{
    // The registration goes straight to the caller; the service keeps no copy of it.
    return document_.watch(std::move(onRecord), std::move(onError));
}

} // namespace core
