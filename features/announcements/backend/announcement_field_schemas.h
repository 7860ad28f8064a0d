#pragma once

#include "cloud/documents/access_rule_set.h"
#include "features/features_namespace.h"

namespace features::announcements {

// The fields a client may write into an announcement (as its manager creates it) and into a
// user's read receipts.
class AnnouncementFieldSchemas {
public:
    // The recipients one announcement may name.
    static constexpr int kMaxUsers = 100;

    static void registerIn(cloud::AccessRuleSet &rules);
};

} // namespace features::announcements
