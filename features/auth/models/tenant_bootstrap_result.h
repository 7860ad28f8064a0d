#pragma once

#include "core/models/global_user.h"

// What writing a new tenant yields: the global user record of its first user (not yet saved).
struct TenantBootstrapResult {
    GlobalUser globalUser;
};
