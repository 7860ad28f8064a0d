#pragma once

#include "core/models/global_user.h"
#include "features/features_namespace.h"

namespace features::auth {

// What writing a new tenant yields: the global user record of its first user (not yet saved).
struct TenantBootstrapResult {
    GlobalUser globalUser;
};

} // namespace features::auth
