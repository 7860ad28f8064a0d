#pragma once

#include "core/services/firm_settings_document.h"
#include "features/features_namespace.h"
#include "features/offers/domain/offer_company_profile.h"

#include <QCoroTask>

#include <optional>

namespace features::offers {

// Reads and writes the active tenant's company profile document. Stateless: the document is
// resolved at every call.
class FirestoreOfferCompanyProfileService {
public:
    using DocumentSource = core::FirmDocument::DocumentSource;

    // The active tenant's companies/{c}/offer_company_profile/settings.
    FirestoreOfferCompanyProfileService();
    explicit FirestoreOfferCompanyProfileService(DocumentSource documentSource);

    // None without a tenant, without the document or without data. Connectivity and back-end
    // failures propagate.
    QCoro::Task<std::optional<OfferCompanyProfile>> fetch() const;
    // Merges the profile and "updatedAt" (server time) into the document; a logo the profile
    // does not have is deleted from it in the same write. Nothing without a tenant.
    QCoro::Task<void> save(OfferCompanyProfile profile) const;

private:
    core::FirmSettingsDocument<OfferCompanyProfile> document_;
};

} // namespace features::offers
