#pragma once

#include "cloud/firestore/document_reference.h"
#include "features/features_namespace.h"
#include "features/offers/models/offer_archive_email_config.h"

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <optional>

namespace features::offers {

// The settings page's and the archive sender's way to the tenant's archive e-mail settings.
// Stateless: the document is resolved at every call.
class FirestoreOfferArchiveEmailConfigService {
public:
    using DocumentSource = std::function<std::optional<cloud::DocumentReference>()>;
    static constexpr std::chrono::seconds kFetchTimeout{15};

    // The active tenant's companies/{c}/offer_archive_config/settings.
    FirestoreOfferArchiveEmailConfigService();
    explicit FirestoreOfferArchiveEmailConfigService(DocumentSource documentSource);

    // The readable settings with `smtpPasswordSet`; never a password. None without a tenant, a
    // document or data. Connectivity and back-end failures propagate; a read that takes longer
    // than kFetchTimeout fails with core::TimeoutException.
    QCoro::Task<std::optional<OfferArchiveEmailConfig>> fetch() const;
    // Merges the readable settings and "updatedAt" (server time) into the document. A password
    // in `config.smtpPassword` is handed to the back end, which stores it out of every client's
    // reach and marks the settings as having one; an empty one keeps the stored password.
    // Nothing without a tenant. Failures propagate.
    QCoro::Task<void> save(OfferArchiveEmailConfig config) const;

private:
    DocumentSource documentSource_;
};

} // namespace features::offers
