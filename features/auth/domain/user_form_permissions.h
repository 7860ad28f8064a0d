#pragma once

#include "features/auth/domain/app_user.h"
#include "features/features_namespace.h"

#include <optional>

namespace features::auth {

// The eight flags that the user form edits: the manager flag and the seven permissions.
struct UserFormPermissions {
    bool isManager = false;
    bool viewAllRecords = false;
    bool viewFinancialRecords = false;
    bool createQuotes = false;
    bool createOrders = false;
    bool approveOrders = false;
    bool enterProductionStages = false;
    bool enterAssemblyAndDelivery = false;

    // All false for no user.
    static UserFormPermissions fromUser(const std::optional<AppUser> &user);

    bool equals(const UserFormPermissions &other) const { return *this == other; }
    bool anySet() const;

    // A new user record with these eight flags.
    AppUser toAppUser(QString id, QString name, QString email, bool isRoot, bool mustChangePassword,
                      std::optional<QString> profilePhotoUrl, std::optional<QString> profilePhotoBase64) const;

    // The switch dependencies: a manager holds every permission; financial records need all
    // records; orders need quotes.
    UserFormPermissions withManager(bool on) const;
    UserFormPermissions withViewAllRecords(bool on) const;
    UserFormPermissions withViewFinancialRecords(bool on) const;
    UserFormPermissions withCreateOrders(bool on) const;

    friend bool operator==(const UserFormPermissions &, const UserFormPermissions &) = default;
};

} // namespace features::auth
