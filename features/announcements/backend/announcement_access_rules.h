#pragma once

#include "cloud/functions/back_end_registry.h"
#include "features/features_namespace.h"

namespace features::announcements {

// The back end's rules for a firm's announcements and each user's read receipts of them.
class AnnouncementAccessRules {
public:
    static void registerIn(cloud::BackEndRegistry &registry);
};

} // namespace features::announcements
