/*
 * Turns a refusal reason into two texts: the translation key for the message on screen, and a
 * fixed name that UserEditPolicyException uses as its what() text. Both functions list the
 * enumerators by hand, so a new reason needs a case in each.
 */
#include "features/auth/utils/user_edit_block_reason.h"
#include "features/features_namespace.h"

namespace features::auth {

QString userEditBlockReasonMessageKey(UserEditBlockReason reason)
{
    // There is no default branch, which lets a compiler with switch warnings on point out an
    // enumerator without a case.
    switch (reason) {
    case UserEditBlockReason::cannotDeleteLastManager:
        return QStringLiteral("user_delete_blocked_last_manager");
    case UserEditBlockReason::cannotEditRoot:
        return QStringLiteral("user_edit_blocked_root");
    case UserEditBlockReason::cannotRevokeSession:
        return QStringLiteral("user_session_revoke_blocked");
    case UserEditBlockReason::cannotRevokeSessionUnavailable:
        return QStringLiteral("user_session_revoke_unavailable");
    case UserEditBlockReason::cannotChangeActivation:
        return QStringLiteral("user_activation_change_blocked");
    case UserEditBlockReason::cannotChangeActivationUnavailable:
        return QStringLiteral("user_activation_change_unavailable");
    case UserEditBlockReason::cannotCreateUser:
        return QStringLiteral("user_create_blocked");
    }
    // Reached just for a value outside the enumerators, which gives a null string instead of a
    // key.
    return {};
}

QString userEditBlockReasonToString(UserEditBlockReason reason)
{
    // The empty start value covers a reason without a case: the result is then the bare prefix
    // "UserEditBlockReason.".
    const char *name = "";
    switch (reason) {
    case UserEditBlockReason::cannotDeleteLastManager: name = "cannotDeleteLastManager"; break;
    case UserEditBlockReason::cannotEditRoot: name = "cannotEditRoot"; break;
    case UserEditBlockReason::cannotRevokeSession: name = "cannotRevokeSession"; break;
    case UserEditBlockReason::cannotRevokeSessionUnavailable: name = "cannotRevokeSessionUnavailable"; break;
    case UserEditBlockReason::cannotChangeActivation: name = "cannotChangeActivation"; break;
    case UserEditBlockReason::cannotChangeActivationUnavailable: name = "cannotChangeActivationUnavailable"; break;
    case UserEditBlockReason::cannotCreateUser: name = "cannotCreateUser"; break;
    }
    return QStringLiteral("UserEditBlockReason.") + QString::fromLatin1(name);
}

} // namespace features::auth
