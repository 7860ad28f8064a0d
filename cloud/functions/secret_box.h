#pragma once

#include "cloud/cloud_export.h"

#include <QByteArray>
#include <QMutex>
#include <QString>

namespace cloud {

// Encryption at rest for the secrets the back end keeps in its documents. The key lives in its
// own owner-only file beside the database (made from the random source on first use), never in
// the database, so a copy of the documents is no copy of the secrets. Failures are
// BackEndException "unavailable" (the key cannot be made or read) or "failed-precondition" (a
// sealed text that does not open under this key).
class KORVALINE_CLOUD_EXPORT SecretBox {
public:
    // The box of the store in `databaseFile`; its key is `databaseFile` + "-secrets.key".
    explicit SecretBox(QString databaseFile);

    // For korvaline-server on a database that several servers share (PostgreSQL), which has no
    // file to keep a key beside: every box of the process derives its key from the key in
    // `keyFile` (the token-signing key, KORVALINE_SERVER_SIGNING_KEY_FILE, which all those
    // servers name alike), so a secret one server sealed opens on the others.
    static void deriveKeysFrom(const QString &keyFile);

    // Sealed text (nonce and ciphertext, base64) of `plain`; a new nonce every time.
    QString seal(const QString &plain);
    QString open(const QString &sealed);

    QString keyPath() const;

private:
    QByteArray key();

    QString databaseFile_;
    QMutex mutex_;
    QByteArray key_;
};

} // namespace cloud
