#include "features/auth/utils/user_edit_policy_exception.h"

UserEditPolicyException::UserEditPolicyException(UserEditBlockReason reason)
    : std::runtime_error(userEditBlockReasonToString(reason).toStdString())
    , reason_(reason)
{
}
