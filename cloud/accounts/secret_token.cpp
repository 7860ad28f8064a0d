/*
 * Makes random tokens and ids with libsodium, and hashes tokens for storage.
 */
#include "cloud/accounts/secret_token.h"

#include <sodium.h>

namespace cloud {

QString SecretToken::generate()
{
    // 32 bytes come out as 43 Base64 characters once the padding is dropped.
    QByteArray bytes(32, Qt::Uninitialized);
    randombytes_buf(bytes.data(), size_t(bytes.size()));
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QByteArray SecretToken::digest(const QString &token)
{
    const QByteArray utf8 = token.toUtf8();
    // Unkeyed and unsalted, so the same token gives the same digest and can be found by it.
    QByteArray out(crypto_generichash_BYTES, Qt::Uninitialized);
    crypto_generichash(reinterpret_cast<unsigned char *>(out.data()), size_t(out.size()),
                       reinterpret_cast<const unsigned char *>(utf8.constData()),
                       size_t(utf8.size()), nullptr, 0);
    return out;
}

QString SecretToken::newUid()
{
    static constexpr char alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString uid;
    uid.reserve(28);
    // The array counts its terminating NUL, so 63 - 1 leaves indexes 0 to 61, drawn without modulo
    // bias.
    for (int i = 0; i < 28; ++i)
        uid.append(QLatin1Char(alphabet[randombytes_uniform(sizeof alphabet - 1)]));
    return uid;
}

} // namespace cloud
