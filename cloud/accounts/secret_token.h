#pragma once

#include "cloud/cloud_export.h"

#include <QByteArray>
#include <QString>

namespace cloud {

// Random bearer secrets (refresh and ID tokens, e-mail action codes) and the digests under which
// the account store keeps them: the store never holds a token that would work if copied.
class KORVALINE_CLOUD_EXPORT SecretToken {
public:
    // 256 random bits, URL-safe text.
    static QString generate();
    static QByteArray digest(const QString &token);
    // A new account id: 28 random letters and digits.
    static QString newUid();
};

} // namespace cloud
