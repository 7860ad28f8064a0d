#pragma once

#include "cloud/documents/access_rule_set.h"
#include "features/features_namespace.h"

namespace features::auth {

// The fields a client may write into the accounts feature's documents: the account's mapping to
// its firm, the company document and product root a new firm starts with, the user records and
// each user's seat and session history.
class AccountFieldSchemas {
public:
    static void registerIn(cloud::AccessRuleSet &rules);
};

} // namespace features::auth
