/*
 * Turns passwords into self-describing hash strings and checks them again. The salt and cost
 * settings travel inside the string, so verification needs nothing else stored.
 */
#include "cloud/auth/password_hasher.h"

#include "cloud/firebase_exception.h"

#include <sodium.h>

namespace cloud {

QByteArray PasswordHasher::hash(const QString &password)
{
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, utf8.constData(), quint64(utf8.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0) {
        throw FirebaseException(QStringLiteral("firebase_auth"),
                                QString::fromLatin1(codes::kResourceExhausted),
                                QStringLiteral("Not enough memory to hash the password"));
    }
    // The buffer is NUL-terminated, so this keeps the text up to the NUL and drops the unused
    // rest.
    return QByteArray(out);
}

bool PasswordHasher::verify(const QByteArray &hash, const QString &password)
{
    if (hash.isEmpty())
        return false;
    const QByteArray utf8 = password.toUtf8();
    // QByteArray keeps a terminating NUL after its data, which the C call relies on.
    return crypto_pwhash_str_verify(hash.constData(), utf8.constData(), quint64(utf8.size())) == 0;
}

void PasswordHasher::verifyAgainstNothing(const QString &password)
{
    // Made on the first call and kept for the process; if hashing throws, the next call tries
    // again. Base64 turns the random bytes into plain ASCII before they become a QString.
    static const QByteArray decoy = [] {
        char random[32];
        randombytes_buf(random, sizeof random);
        return hash(QString::fromLatin1(QByteArray(random, sizeof random).toBase64()));
    }();
    verify(decoy, password);
}

} // namespace cloud
