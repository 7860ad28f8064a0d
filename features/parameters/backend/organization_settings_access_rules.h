#pragma once

#include "cloud/functions/back_end_registry.h"
#include "features/features_namespace.h"

namespace features::parameters {

// The back end's rule for the firm's shared prices and rates (its organisation settings): read by
// every member, written by managers and the root, and by the founder's first batch.
class OrganizationSettingsAccessRules {
public:
    static void registerIn(cloud::BackEndRegistry &registry);
};

} // namespace features::parameters
