#pragma once

#include "features/features_namespace.h"

namespace features::assembly_plan {

// Hands the reservation store's builder to the application's registry, and drops the firm copies
// when a session ends.
class AssemblyReservationRepositories {
public:
    static void install();
    static void clearFirmCaches();
};

} // namespace features::assembly_plan
