#pragma once

#include "core/services/firm_settings_document.h"
#include "features/features_namespace.h"
#include "features/offers/models/offer_archive_email_config.h"

#include <QCoroTask>

#include <chrono>
#include <optional>

namespace features::offers {

// The settings page's and the archive sender's way to the tenant's archive e-mail settings.
// Stateless: the document is resolved at every call. The SMTP password only ever goes to the
// back end; what comes back is whether one is set.
class FirestoreOfferArchiveEmailConfigService {
public:
    using DocumentSource = core::FirmDocument::DocumentSource;
    static constexpr std::chrono::seconds kFetchTimeout{15};

    // The active tenant's companies/{c}/offer_archive_config/settings.
    FirestoreOfferArchiveEmailConfigService();
    explicit FirestoreOfferArchiveEmailConfigService(DocumentSource documentSource);

    // The settings page's read (managers and the root): the readable settings with
    // `smtpPasswordSet` from the back end, never a password. None without a tenant, a document
    // or data. Connectivity and back-end failures propagate; a read that takes longer than
    // kFetchTimeout fails with core::TimeoutException.
    QCoro::Task<std::optional<OfferArchiveEmailConfig>> fetch() const;
    // The readable settings alone (`smtpPasswordSet` false: only the back end knows), with the
    // same rules; what any member's client checks before it asks for an archive e-mail.
    QCoro::Task<std::optional<OfferArchiveEmailConfig>> fetchReadable() const;
    // A password in `config.smtpPassword` goes to the back end first, which keeps it out of
    // every client's reach (an empty one keeps the stored password); then the readable settings
    // and "updatedAt" (server time) are merged into the document. Nothing without a tenant.
    // Failures propagate.
    QCoro::Task<void> save(OfferArchiveEmailConfig config) const;

private:
    core::FirmSettingsDocument<OfferArchiveEmailConfig> document_;
};

} // namespace features::offers
