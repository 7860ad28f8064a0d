#pragma once
#include "features/features_namespace.h"


namespace features::auth {

// What an account deletion removed: the person's own account, or the whole tenant (the last
// user of a firm takes the firm with it).
enum class AccountDeletionScope { personal, tenant };

} // namespace features::auth
