#pragma once

#include "features/auth/utils/user_edit_block_reason.h"
#include "features/features_namespace.h"

#include <stdexcept>

namespace features::auth {

// An operation on a user was refused; the reason says why and which message to show.
class UserEditPolicyException : public std::runtime_error {
public:
    explicit UserEditPolicyException(UserEditBlockReason reason);

    UserEditBlockReason reason() const { return reason_; }

private:
    UserEditBlockReason reason_;
};

} // namespace features::auth
