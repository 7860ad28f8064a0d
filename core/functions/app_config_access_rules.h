#pragma once

#include "cloud/functions/back_end_registry.h"

namespace core {

// The back end's rule for the firm's application configuration (the versions it accepts): read by
// every member, written by no client at all; only the back end's own maintenance changes it.
class AppConfigAccessRules {
public:
    static void registerIn(cloud::BackEndRegistry &registry);
};

} // namespace core
