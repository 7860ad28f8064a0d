#pragma once

#include "features/features_namespace.h"

#include <QString>

namespace features::auth {

// Why an operation on a user was refused; each reason has the translation key under which it is
// shown.
enum class UserEditBlockReason {
    cannotDeleteLastManager,
    cannotEditRoot,
    cannotRevokeSession,
    cannotRevokeSessionUnavailable,
    cannotChangeActivation,
    cannotChangeActivationUnavailable,
    // Creating a user without being a manager or root, or under the root-administrator address
    // without being root.
    cannotCreateUser,
};

// The translation key of `reason`.
QString userEditBlockReasonMessageKey(UserEditBlockReason reason);
// "UserEditBlockReason." followed by the value's name.
QString userEditBlockReasonToString(UserEditBlockReason reason);

} // namespace features::auth
