#pragma once

#include "core/models/organization_settings.h"
#include "core/services/firm_settings_document.h"

#include <QCoroTask>

#include <optional>

namespace core {

// Reads, writes and watches the active tenant's organisation settings document. Holds no state
// of its own: the document is resolved at every call, so a change of tenant needs no notice.
class FirestoreOrganizationSettingsService {
public:
    // The document of a tenant, or none when no tenant is signed in.
    using DocumentSource = FirmDocument::DocumentSource;
    using RecordCallback = FirmSettingsDocument<OrganizationSettings>::RecordCallback;
    using ErrorCallback = FirmSettingsDocument<OrganizationSettings>::ErrorCallback;

    // The active tenant's document ({productRoot}/organization_settings/global).
    FirestoreOrganizationSettingsService();
    explicit FirestoreOrganizationSettingsService(DocumentSource documentSource);

    // None when there is no tenant or no document (or it holds no fields). Awaits the
    // connectivity guard first, so an unreachable back end fails with its blocked error.
    QCoro::Task<std::optional<OrganizationSettings>> fetch() const;
    // Merges the record's fields and "updatedAt" into the document; false when there is no
    // tenant to write for. Awaits the write guard first: an unreachable back end fails with
    // FirebaseWriteBlockedException, which says the change was not saved.
    QCoro::Task<bool> save(OrganizationSettings settings) const;
    // One call per snapshot of the document: none for a missing or empty document. Returns no
    // registration when there is no tenant. No connectivity check: a listener waits by itself.
    std::optional<cloud::ListenerRegistration> watch(RecordCallback onRecord, ErrorCallback onError) const;

private:
    FirmSettingsDocument<OrganizationSettings> document_;
};

} // namespace core
