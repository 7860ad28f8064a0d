#pragma once

#include "features/auth/domain/app_user.h"
#include "features/features_namespace.h"

#include <QList>
#include <QString>

#include <optional>

namespace features::auth {

// The address with surrounding white space removed, lower-cased: the one form in which e-mail
// addresses are compared (sign-in matching, root recognition, tenant resolution, bootstrap).
QString normalizeEmail(const QString &email);

// The first user in list order whose normalised address equals the normalised `email`; nobody
// for an address that is blank, even when a user has an empty address.
std::optional<AppUser> resolveAppUserByEmail(const QList<AppUser> &users, const QString &email);

// The first user whose id equals the trimmed `id` exactly (case matters); nobody for a blank id.
std::optional<AppUser> resolveAppUserById(const QList<AppUser> &users, const QString &id);

} // namespace features::auth
