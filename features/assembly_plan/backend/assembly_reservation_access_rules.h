#pragma once

#include "cloud/functions/back_end_registry.h"
#include "features/features_namespace.h"

namespace features::assembly_plan {

// The back end's rules for "assembly_reservations": the firm's users who may open the orders tab
// read them; the root, managers and approvers of orders write them, each in its own name.
class AssemblyReservationAccessRules {
public:
    static void registerIn(cloud::BackEndRegistry &registry);
};

} // namespace features::assembly_plan
