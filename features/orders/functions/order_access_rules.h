#pragma once

#include "cloud/functions/back_end_registry.h"
#include "features/features_namespace.h"

namespace features::orders {

// The back end's rules for the orders feature's collections: the orders, the firm's work-order
// counter and the financial records of approvals.
class OrderAccessRules {
public:
    static void registerIn(cloud::BackEndRegistry &registry);
};

} // namespace features::orders
