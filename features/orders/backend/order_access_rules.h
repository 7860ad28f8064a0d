#pragma once

#include "cloud/functions/back_end_registry.h"
#include "features/features_namespace.h"

namespace features::orders {

// The back end's rules for the orders feature's collections: orders, the work-order counter,
// order revisions with their number counters, and financial records; and the index hints of the
// lists the stores run.
class OrderAccessRules {
public:
    static void registerIn(cloud::BackEndRegistry &registry);
};

} // namespace features::orders
