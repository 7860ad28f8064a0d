#pragma once

#include "features/features_namespace.h"

namespace features::orders {

// The orders', revisions' and financial records' repositories as the repository registry holds
// them: the back end's records with a firm-scoped device copy in the remote mode, the device's
// own store alone in the local-only mode. The application calls `install` once before its
// start-up; `clearFirmCaches` at every session end.
class OrderRepositories {
public:
    static void install();
    static void clearFirmCaches();
};

} // namespace features::orders
