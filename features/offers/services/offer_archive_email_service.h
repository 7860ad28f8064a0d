#pragma once

#include "features/features_namespace.h"
#include "features/offers/domain/offer.h"
#include "features/offers/services/firestore_offer_archive_email_config_service.h"

#include <QByteArray>
#include <QCoroTask>

#include <optional>

namespace features::offers {

// Asks the back end to mail an offer's PDF to the tenant's archive addresses. It first asks
// whether the archive is on and uploads the PDF only then. The back end sends it with the SMTP
// password only it can read, stamps the offer's `archiveEmailSentAt` with a field update (the
// only writer of that field) and sends at most once per offer, however many triggers overlap.
class OfferArchiveEmailService {
public:
    static OfferArchiveEmailService &instance();

    // The offer as the back end stamped it (now, or by an earlier trigger), or none when nothing
    // was sent: local-only mode, no settings, settings that cannot send, or any failure (logged;
    // the archive e-mail never fails its callers).
    QCoro::Task<std::optional<Offer>> sendArchiveEmailIfConfigured(Offer offer, QByteArray pdfBytes);

    const FirestoreOfferArchiveEmailConfigService &configService() const { return configService_; }

private:
    OfferArchiveEmailService() = default;

    FirestoreOfferArchiveEmailConfigService configService_;
};

} // namespace features::offers
