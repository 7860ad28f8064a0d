#pragma once

#include "cloud/documents/value.h"
#include "features/features_namespace.h"

#include <QString>
#include <QStringList>

namespace features::offers {

// The tenant's archive e-mail settings: the SMTP account that mails each offer's PDF once to a
// fixed list of archive addresses. The readable part lives in
// companies/{c}/offer_archive_config/settings; the SMTP password never does: the back end keeps
// it where no client reads it, and a client only learns whether one is set.
struct OfferArchiveEmailConfig {
    static constexpr qint64 kDefaultPort = 587;

    bool enabled = false;
    QString smtpHost;
    qint64 smtpPort = kDefaultPort;
    QString smtpUsername;
    // A client holds a password here only between typing it and saving it; the back end fills it
    // from its secret store when it sends. Never trimmed, logged or written to the readable
    // document.
    QString smtpPassword;
    // Whether the back end holds a password for this tenant (the readable document says so).
    bool smtpPasswordSet = false;
    QString fromEmail;
    bool useSsl = false;
    bool ignoreBadCertificate = false;
    QStringList recipientEmails;

    // Missing keys read as the defaults above; texts trimmed (not the password); the port as an
    // integer, a number's whole part or a text parsed as an integer, else 587; recipients: only
    // text entries, trimmed, blanks dropped, anything but a list gives none.
    static OfferArchiveEmailConfig fromFirestore(const cloud::MapValue &data);
    // The readable keys: enabled, smtpHost, smtpPort, smtpUsername, fromEmail, useSsl,
    // ignoreBadCertificate, recipientEmails. Never the password nor its "is set" flag (the back
    // end alone writes that).
    cloud::MapValue toFirestore() const;

    // Enabled, host, user name, a password (held or set), sender and at least one recipient, and
    // a port from 1 to 65535.
    bool canSend() const;
    bool hasPassword() const { return smtpPasswordSet || !smtpPassword.isEmpty(); }
};

} // namespace features::offers
