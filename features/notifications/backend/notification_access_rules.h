#pragma once

#include "cloud/functions/back_end_registry.h"
#include "features/features_namespace.h"

namespace features::notifications {

// The back end's rules for a user's notification inbox (written by the back end alone), push
// tokens (only ever removed by their owner) and notification preferences (the owner's flags).
class NotificationAccessRules {
public:
    static void registerIn(cloud::BackEndRegistry &registry);
};

} // namespace features::notifications
