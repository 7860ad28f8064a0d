#pragma once

#include "cloud/documents/field_value.h"
#include "cloud/documents/value.h"
#include "features/offers/domain/offer.h"

#include <QDateTime>

namespace craftedtest {

// An offer of firm A as the back end's "createOffer" stores it, made by `creator`.
inline features::offers::Offer storedOffer(const QString &id, const QString &creator)
{
    features::offers::Offer offer;
    offer.id = id;
    offer.offerNumber = QStringLiteral("18CC251F400");
    offer.customerTitle = QStringLiteral("Acme Su Ltd.");
    offer.city = QStringLiteral("İzmir");
    offer.date = QDateTime(QDate(2026, 3, 1), QTime(10, 0));
    offer.aFull = 2;
    offer.bFull = 2;
    offer.hFull = 2;
    offer.volume = 9.3;
    offer.material = QStringLiteral("Galvaniz");
    offer.priceExclVat = 1000;
    offer.priceInclVat = 1200;
    offer.createdByUserId = creator;
    return offer;
}

// The firm's archive e-mail settings as the settings page stores them (beside the password the
// root sets), mailing to a plain-text SMTP server on this machine's `port`.
inline cloud::MapValue archiveMailSettings(quint16 port)
{
    return {{"enabled", true},
            {"smtpHost", "127.0.0.1"},
            {"smtpPort", int(port)},
            {"smtpUsername", "archive@a.test"},
            {"fromEmail", "archive@a.test"},
            {"useSsl", false},
            {"ignoreBadCertificate", true},
            {"recipientEmails", cloud::ArrayValue{"books@a.test"}},
            {"updatedAt", cloud::FieldValue::serverTimestamp()}};
}

} // namespace craftedtest
