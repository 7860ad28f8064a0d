/*
 * Carries a refusal as an exception: what() gives text such as
 * "UserEditBlockReason.cannotEditRoot", and reason() the value itself.
 */
#include "features/auth/utils/user_edit_policy_exception.h"
#include "features/features_namespace.h"

namespace features::auth {

UserEditPolicyException::UserEditPolicyException(UserEditBlockReason reason)
    : std::runtime_error(userEditBlockReasonToString(reason).toStdString())
    , reason_(reason)
{
}

} // namespace features::auth
