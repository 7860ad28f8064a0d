/*
 * Seals texts with libsodium's secretbox and opens them again, both under one key that is obtained
 * on first use and then cached in the box. The key comes from a file beside the database, or is
 * hashed out of another key file named for the whole process. That name must be set before a box
 * first needs its key, since a cached key is not derived again.
 */
#include "cloud/functions/secret_box.h"

#include "cloud/back_end_exception.h"
#include "cloud/functions/functions_constants.h"
#include "cloud/key_file.h"

#include <sodium.h>

namespace cloud {

namespace {

[[noreturn]] void fail(const char *code, const QString &message)
{
    throw BackEndException(QString::fromLatin1(functions::kPlugin), QString::fromLatin1(code), message);
}

struct DerivedKeys {
    QMutex mutex;
    QString keyFile;
};

DerivedKeys &derivedKeys()
{
    static DerivedKeys keys;
    return keys;
}

} // namespace

void SecretBox::deriveKeysFrom(const QString &keyFile)
{
    QMutexLocker lock(&derivedKeys().mutex);
    derivedKeys().keyFile = keyFile;
}

SecretBox::SecretBox(QString databaseFile)
    : databaseFile_(std::move(databaseFile))
{
}

QString SecretBox::keyPath() const
{
    return databaseFile_ + QStringLiteral("-secrets.key");
}

QByteArray SecretBox::key()
{
    // Held until the key is cached, so two first calls on one box cannot both make it.
    QMutexLocker lock(&mutex_);
    if (!key_.isEmpty())
        return key_;
    // A repeated start returns 1, so only a negative result is a failure.
    if (sodium_init() < 0)
        fail(codes::kUnavailable, QStringLiteral("The secret store cannot start."));
    QString derivedFrom;
    {
        QMutexLocker derivedLock(&derivedKeys().mutex);
        derivedFrom = derivedKeys().keyFile;
    }
    QByteArray key;
    if (derivedFrom.isEmpty()) {
        key = KeyFile::readOrCreate(keyPath(), crypto_secretbox_KEYBYTES, QString::fromLatin1(functions::kPlugin), QStringLiteral("secrets key"));
    } else {
        // The token key's own size, as the accounts read it; a key of its own for the secrets.
        const QByteArray base = KeyFile::readOrCreate(derivedFrom, crypto_auth_hmacsha256_KEYBYTES, QString::fromLatin1(functions::kPlugin),
                                                      QStringLiteral("token key"));
        static const QByteArray context("korvaline secrets key");
        key.resize(crypto_secretbox_KEYBYTES);
        // Keyed hash: the base key is the hash key and the context the message, so equal key files
        // give equal keys. Changing the context would leave earlier sealed texts unopenable.
        crypto_generichash(reinterpret_cast<unsigned char *>(key.data()), size_t(key.size()),
                           reinterpret_cast<const unsigned char *>(context.constData()), quint64(context.size()),
                           reinterpret_cast<const unsigned char *>(base.constData()), size_t(base.size()));
    }
    // Set only on success: after a throw above, the next call tries again.
    key_ = key;
    return key;
}

QString SecretBox::seal(const QString &plain)
{
    const QByteArray k = key();
    const QByteArray message = plain.toUtf8();
    // Layout is nonce (24 bytes), MAC (16), ciphertext: a 5-byte text makes 45 bytes, or 60 base64
    // characters.
    QByteArray sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + message.size(), Qt::Uninitialized);
    auto *nonce = reinterpret_cast<unsigned char *>(sealed.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char *>(message.constData()),
                          quint64(message.size()), nonce, reinterpret_cast<const unsigned char *>(k.constData()));
    return QString::fromLatin1(sealed.toBase64());
}

QString SecretBox::open(const QString &sealedText)
{
    const QByteArray k = key();
    const QByteArray sealed = QByteArray::fromBase64(sealedText.toLatin1());
    const qsizetype overhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    // Keeps the size below from going negative; exactly 40 bytes is a sealed empty text.
    if (sealed.size() < overhead)
        fail(codes::kFailedPrecondition, QStringLiteral("A stored secret is damaged."));
    QByteArray plain(sealed.size() - overhead, Qt::Uninitialized);
    const auto *nonce = reinterpret_cast<const unsigned char *>(sealed.constData());
    // The length passed leaves out the nonce but counts the MAC, which is checked before
    // decrypting, so altered bytes and a wrong key fail alike.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char *>(plain.data()), nonce + crypto_secretbox_NONCEBYTES,
                                   quint64(sealed.size() - crypto_secretbox_NONCEBYTES), nonce,
                                   reinterpret_cast<const unsigned char *>(k.constData()))
        != 0) {
        fail(codes::kFailedPrecondition, QStringLiteral("A stored secret does not open with this back end's key."));
    }
    return QString::fromUtf8(plain);
}

} // namespace cloud
