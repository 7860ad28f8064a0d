/*
 * Makes a readable name from the part of an e-mail before the "@", or returns a fixed
 * administrator name when that part yields no words.
 */
#include "features/auth/utils/bootstrap_display_name.h"
#include "features/features_namespace.h"

#include "features/auth/domain/auth_constants.h"
#include "features/auth/domain/app_user_resolver.h"

#include <QStringList>

namespace features::auth {

QString deriveBootstrapDisplayName(const QString &email)
{
    const QString fallback = QString::fromLatin1(AuthConstants::kRootAdminName);
    const QString normalized = normalizeEmail(email);
    const qsizetype at = normalized.indexOf(QLatin1Char('@'));
    // Covers both a missing "@" (-1) and one at the very start (0).
    if (at <= 0)
        return fallback;
    const QString local = normalized.left(at).replace(QLatin1Char('.'), QLatin1Char(' '));
    QStringList pieces;
    for (const QString &piece : local.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (piece.size() == 1)
            pieces.append(piece.toUpper());
        else
            pieces.append(piece.left(1).toUpper() + piece.mid(1));
    }
    return pieces.isEmpty() ? fallback : pieces.join(QLatin1Char(' '));
}

} // namespace features::auth
