#pragma once

#include "cloud/accounts/smtp_sender.h"
#include "cloud/documents/value.h"
#include "features/features_namespace.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace features::offers {

// The archive e-mail's server settings as the back end uses them: the readable settings of the
// firm with the password from the back end's secret store. Read with the same defaults as the
// settings page writes them.
struct OfferArchiveSmtpSettings {
    static constexpr qint64 kDefaultPort = 587;

    bool enabled = false;
    QString smtpHost;
    qint64 smtpPort = kDefaultPort;
    QString smtpUsername;
    QString smtpPassword;
    QString fromEmail;
    bool useSsl = false;
    bool ignoreBadCertificate = false;
    QStringList recipientEmails;

    // `config` is the readable settings document; the password comes from the secret store.
    // Texts trimmed (the password is kept as given); the port as an integer, a number's whole
    // part or a text parsed as an integer, else 587; recipients: only text entries, trimmed,
    // blanks dropped.
    static OfferArchiveSmtpSettings fromFirestore(const cloud::MapValue &config, QString password);

    // Empty when a message may go out; otherwise which setting is missing or malformed, naming
    // no secret. `requireEnabled` is false for the settings page's test message, which may be
    // tried before the sending is switched on.
    QString problem(bool requireEnabled = true) const;
    bool canSend() const { return problem().isEmpty(); }

    // The connection and message for the mail library: always encrypted, the certificate
    // accepted despite failing only when the settings say so.
    cloud::SmtpSender::Submission submission(QByteArray message) const;
};

} // namespace features::offers
