#pragma once

#include <QByteArray>
#include <QString>

#include <stdexcept>

namespace server {

// A self-signed certificate and its key for trying the server out: the computers of the firm
// then pin its fingerprint (KORVALINE_BACKEND_CERT_SHA256) instead of trusting a public authority.
class CertificateMaker {
public:
    struct Error : std::runtime_error {
        using std::runtime_error::runtime_error;
    };

    // Writes a new P-256 key (readable by the owner only) and a certificate for `hostName`, valid
    // for `days`, and returns the certificate's fingerprint. Refuses to replace either file: the
    // computers that pinned the old certificate would stop connecting.
    static QString makeSelfSigned(const QString &certificatePath, const QString &keyPath, const QString &hostName, int days = 825);

    // SHA-256 of the certificate's DER form, upper-case hex pairs joined by colons.
    static QString fingerprint(const QByteArray &der);
    static QString fingerprintOfPem(const QByteArray &pem);
};

} // namespace server
