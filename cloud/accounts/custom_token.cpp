/*
 * Turns a uid into a signed text token and back, with no stored state. A token is base64url JSON,
 * a dot, and a base64url HMAC-SHA256 made with the caller's key. Checking runs from shape to
 * signature to claims, so the JSON is parsed only after the signature matches.
 */
#include "cloud/accounts/custom_token.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <sodium.h>

namespace cloud {

namespace {

constexpr auto kBase64 = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

// Covers the encoded payload text, so checking never depends on JSON being written the same way
// twice. The init/update/final calls accept a key of any length.
QByteArray mac(const QByteArray &key, const QByteArray &payload)
{
    QByteArray out(crypto_auth_hmacsha256_BYTES, Qt::Uninitialized);
    crypto_auth_hmacsha256_state state;
    crypto_auth_hmacsha256_init(&state, reinterpret_cast<const unsigned char *>(key.constData()),
                                size_t(key.size()));
    crypto_auth_hmacsha256_update(&state,
                                  reinterpret_cast<const unsigned char *>(payload.constData()),
                                  quint64(payload.size()));
    crypto_auth_hmacsha256_final(&state, reinterpret_cast<unsigned char *>(out.data()));
    return out;
}

} // namespace

QString CustomToken::mint(const QByteArray &key, const QString &uid, qint64 nowMs)
{
    const QJsonObject claims{{QStringLiteral("uid"), uid},
                             {QStringLiteral("iat"), double(nowMs)},
                             {QStringLiteral("exp"), double(nowMs + kLifetimeMs)}};
    const QByteArray payload =
        QJsonDocument(claims).toJson(QJsonDocument::Compact).toBase64(kBase64);
    return QString::fromLatin1(payload + '.' + mac(key, payload).toBase64(kBase64));
}

std::optional<QString> CustomToken::verify(const QByteArray &key, const QString &token,
                                           qint64 nowMs)
{
    const QByteArray text = token.trimmed().toLatin1();
    const qsizetype dot = text.indexOf('.');
    if (dot <= 0 || text.indexOf('.', dot + 1) >= 0)
        return std::nullopt;
    const QByteArray payload = text.left(dot);
    const auto signature = QByteArray::fromBase64Encoding(text.mid(dot + 1), kBase64);
    // The comparison below reads the full MAC length from both buffers, so a shorter signature
    // must not reach it.
    if (!signature || signature.decoded.size() != crypto_auth_hmacsha256_BYTES)
        return std::nullopt;
    const QByteArray expected = mac(key, payload);
    // Takes the same time wherever the bytes differ, unlike memcmp.
    if (sodium_memcmp(expected.constData(), signature.decoded.constData(), size_t(expected.size()))
        != 0)
        return std::nullopt;

    const auto json = QByteArray::fromBase64Encoding(payload, kBase64);
    if (!json)
        return std::nullopt;
    // Unparsable JSON gives an empty object; the empty uid and the -1 defaults then fail the check
    // below.
    const QJsonObject claims = QJsonDocument::fromJson(json.decoded).object();
    const QString uid = claims.value(QStringLiteral("uid")).toString();
    const auto issuedAt = qint64(claims.value(QStringLiteral("iat")).toDouble(-1));
    const auto expiresAt = qint64(claims.value(QStringLiteral("exp")).toDouble(-1));
    // Tolerates an issuer clock up to five minutes ahead: a token issued at 1,000,000 passes from
    // 700,000. At exactly its expiry it is refused.
    if (!isValidUid(uid) || issuedAt < 0 || nowMs < issuedAt - 5 * 60 * 1000 || nowMs >= expiresAt
        || expiresAt - issuedAt > kLifetimeMs)
        return std::nullopt;
    return uid;
}

bool CustomToken::isValidUid(const QString &uid)
{
    // The limit counts UTF-16 units, not characters.
    if (uid.isEmpty() || uid.size() > 128 || uid == QLatin1String(".")
        || uid == QLatin1String(".."))
        return false;
    for (const QChar c : uid) {
        if (c == QLatin1Char('/') || c.category() == QChar::Other_Control || c.isSpace())
            return false;
    }
    return true;
}

} // namespace cloud
