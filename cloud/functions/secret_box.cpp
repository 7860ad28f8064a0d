#include "cloud/functions/secret_box.h"

#include "cloud/firebase_exception.h"
#include "cloud/functions/functions_constants.h"

#include <QFile>
#include <QTemporaryFile>

#include <sodium.h>

namespace cloud {

namespace {

[[noreturn]] void fail(const char *code, const QString &message)
{
    throw FirebaseException(QString::fromLatin1(functions::kPlugin), QString::fromLatin1(code), message);
}

} // namespace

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
    QMutexLocker lock(&mutex_);
    if (!key_.isEmpty())
        return key_;
    if (sodium_init() < 0)
        fail(codes::kUnavailable, QStringLiteral("The secret store cannot start."));
    const QString file = keyPath();
    const auto unavailable = [&file](const QString &why) {
        fail(codes::kUnavailable, QStringLiteral("The secrets key \"%1\" %2").arg(file, why));
    };
    QFile existing(file);
    if (!existing.exists()) {
        // Written whole under a temporary name (owner-only from the start) and renamed into
        // place; a rename that finds the file already there lost a race and reads the winner.
        QByteArray fresh(crypto_secretbox_KEYBYTES, Qt::Uninitialized);
        randombytes_buf(fresh.data(), size_t(fresh.size()));
        QTemporaryFile out(file + QStringLiteral(".XXXXXX"));
        if (!out.open() || out.write(fresh) != fresh.size() || !out.flush())
            unavailable(QStringLiteral("cannot be written"));
        if (out.rename(file))
            out.setAutoRemove(false);
        else if (!existing.exists())
            unavailable(QStringLiteral("cannot be created"));
    }
    existing.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!existing.open(QIODevice::ReadOnly))
        unavailable(QStringLiteral("cannot be read"));
    const QByteArray key = existing.readAll();
    if (key.size() != crypto_secretbox_KEYBYTES)
        unavailable(QStringLiteral("is damaged"));
    key_ = key;
    return key;
}

QString SecretBox::seal(const QString &plain)
{
    const QByteArray k = key();
    const QByteArray message = plain.toUtf8();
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
    if (sealed.size() < overhead)
        fail(codes::kFailedPrecondition, QStringLiteral("A stored secret is damaged."));
    QByteArray plain(sealed.size() - overhead, Qt::Uninitialized);
    const auto *nonce = reinterpret_cast<const unsigned char *>(sealed.constData());
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char *>(plain.data()), nonce + crypto_secretbox_NONCEBYTES,
                                   quint64(sealed.size() - crypto_secretbox_NONCEBYTES), nonce,
                                   reinterpret_cast<const unsigned char *>(k.constData()))
        != 0) {
        fail(codes::kFailedPrecondition, QStringLiteral("A stored secret does not open with this back end's key."));
    }
    return QString::fromUtf8(plain);
}

} // namespace cloud
