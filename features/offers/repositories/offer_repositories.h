#pragma once

#include "features/features_namespace.h"

namespace features::offers {

// The offers' repository as the repository registry holds it. `install` tells the registry how
// it is built: the back end's offers with a firm-scoped local fallback in the remote mode, the
// device's local list alone in the local-only mode. The application calls it once before its
// start-up.
class OfferRepositories {
public:
    static void install();
};

} // namespace features::offers
