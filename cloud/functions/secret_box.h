#pragma once

#include "cloud/cloud_export.h"

#include <QByteArray>
#include <QMutex>
#include <QString>

namespace cloud {

// Encryption at rest for the secrets the back end keeps in its documents. The key lives in its
// own owner-only file (made from the random source on first use), never in the database, so a
// copy of the documents is no copy of the secrets: beside the SQLite file of the embedded back end
// (keyFileBeside), where the deployment says for a server (beside its signing key on PostgreSQL).
// Failures are BackEndException "unavailable" (the key cannot be made or read; the message names
// no file, the debug log does) or "failed-precondition" (a sealed text that does not open under
// this key).
class KORVALINE_CLOUD_EXPORT SecretBox {
public:
    // The box whose key is the file `keyFile`.
    explicit SecretBox(QString keyFile);

    // The key file of the store in the SQLite file `databaseFile`: `databaseFile` + "-secrets.key".
    static QString keyFileBeside(const QString &databaseFile);

    // Sealed text (nonce and ciphertext, base64) of `plain`; a new nonce every time.
    QString seal(const QString &plain);
    QString open(const QString &sealed);

    QString keyPath() const;

private:
    QByteArray key();

    QString keyFile_;
    QMutex mutex_;
    QByteArray key_;
};

} // namespace cloud
