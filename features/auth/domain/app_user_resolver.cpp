/*
 * Finds a user by address or id with a linear scan and returns a copy, so later changes to the
 * list do not affect the result.
 */
#include "features/auth/domain/app_user_resolver.h"
#include "features/features_namespace.h"

namespace features::auth {

QString normalizeEmail(const QString &email)
{
    return email.trimmed().toLower();
}

std::optional<AppUser> resolveAppUserByEmail(const QList<AppUser> &users, const QString &email)
{
    const QString wanted = normalizeEmail(email);
    if (wanted.isEmpty())
        return std::nullopt;
    for (const AppUser &user : users) {
        if (normalizeEmail(user.email()) == wanted)
            return user;
    }
    return std::nullopt;
}

std::optional<AppUser> resolveAppUserById(const QList<AppUser> &users, const QString &id)
{
    const QString wanted = id.trimmed();
    if (wanted.isEmpty())
        return std::nullopt;
    for (const AppUser &user : users) {
        // Only the wanted id was trimmed; a stored id with surrounding spaces never matches.
        if (user.id() == wanted)
            return user;
    }
    return std::nullopt;
}

} // namespace features::auth
