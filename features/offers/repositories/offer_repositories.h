#pragma once

#include "features/features_namespace.h"

namespace features::offers {

// The offers' and the discount requests' repositories as the repository registry holds them.
// `install` tells the registry how they are built: the back end's records with a firm-scoped
// local cache in the remote mode, the device's local store alone in the local-only mode. The
// application calls it once before its start-up.
class OfferRepositories {
public:
    static void install();
};

} // namespace features::offers
