#pragma once

#include "cloud/documents/document_reference.h"
#include "features/features_namespace.h"
#include "features/offers/models/offer_company_profile.h"

#include <QCoroTask>

#include <functional>
#include <optional>

namespace features::offers {

// Reads and writes the active tenant's company profile document. Stateless: the document is
// resolved at every call.
class FirestoreOfferCompanyProfileService {
public:
    using DocumentSource = std::function<std::optional<cloud::DocumentReference>()>;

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
    DocumentSource documentSource_;
};

} // namespace features::offers
