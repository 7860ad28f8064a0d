#pragma once

#include "cloud/functions/back_end_registry.h"
#include "features/features_namespace.h"

namespace features::offers {

// The back end's rules for the offers feature's collections: offers, discount requests, the offer
// PDF's company profile, the archive e-mail settings and what only the back end keeps of them
// (the SMTP secret, the archive sends, the claimed offer numbers); and their index hints.
class OfferAccessRules {
public:
    static void registerIn(cloud::BackEndRegistry &registry);
};

} // namespace features::offers
