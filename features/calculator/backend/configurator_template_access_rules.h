#pragma once

#include "cloud/functions/back_end_registry.h"
#include "features/features_namespace.h"

namespace features::calculator {

// The back end's rules for a firm's configurator templates, and the bound on how many it keeps.
class ConfiguratorTemplateAccessRules {
public:
    // A firm's configurator templates: how many, and the longest description (trimmed).
    static constexpr int kMaxConfiguratorTemplates = 50;
    static constexpr int kMaxTemplateDescriptionLength = 80;

    static void registerIn(cloud::BackEndRegistry &registry);
};

} // namespace features::calculator
