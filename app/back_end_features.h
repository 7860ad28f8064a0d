#pragma once

#include "cloud/functions/back_end_registry.h"

namespace app {

// Everything the features register with the back end, in one place: whichever process hosts the
// back end (the application in embedded mode, korvaline-server in server mode) registers the
// same rules, index hints, callables and triggers, before its store opens.
class BackEndFeatures {
public:
    static void registerIn(cloud::BackEndRegistry &registry);
    // The access rules, collection caps and index hints alone, for a host (or a test) that
    // chooses its functions itself.
    static void registerRulesIn(cloud::BackEndRegistry &registry);
};

} // namespace app
