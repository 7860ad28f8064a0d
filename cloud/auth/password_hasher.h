#pragma once

#include "cloud/cloud_export.h"

#include <QByteArray>
#include <QString>

namespace cloud {

// Argon2id through libsodium. Both calls take a noticeable fraction of a second on purpose; the
// account code runs them on a worker thread, never on the event loop.
class KORVALINE_CLOUD_EXPORT PasswordHasher {
public:
    static QByteArray hash(const QString &password);
    static bool verify(const QByteArray &hash, const QString &password);
    // Spends the same effort as a real verification, so an unknown address answers no faster
    // than a wrong password.
    static void verifyAgainstNothing(const QString &password);
};

} // namespace cloud
