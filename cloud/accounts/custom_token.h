#pragma once

#include "cloud/cloud_export.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace cloud {

// Sign-in tokens that a trusted back-end service hands to a client for one account: the account
// id and a validity window, signed with HMAC-SHA256 under the database's own key.
class KORVALINE_CLOUD_EXPORT CustomToken {
public:
    static constexpr qint64 kLifetimeMs = 60 * 60 * 1000;

    static QString mint(const QByteArray &key, const QString &uid, qint64 nowMs);
    // The account id when the signature holds and the token is within its window.
    static std::optional<QString> verify(const QByteArray &key, const QString &token, qint64 nowMs);
    // Account ids also name documents (the account records), so they obey the same limits.
    static bool isValidUid(const QString &uid);
};

} // namespace cloud
