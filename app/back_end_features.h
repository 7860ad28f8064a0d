#pragma once

#include "cloud/functions/back_end_registry.h"
#include "core/utils/installation_settings.h"

namespace app {

// Everything the features register with the back end, in one place: whichever process hosts the
// back end (the application in embedded mode, korvaline-server in server mode) registers the
// same rules, index hints, callables and triggers, before its store opens.
class BackEndFeatures {
public:
    static void registerIn(cloud::BackEndRegistry &registry);
    // The access rules with the member model they ask about, the collection caps and index hints
    // alone, for a host (or a test) that chooses its functions itself. `installation` names the
    // root-administrator address the member model honours.
    static void registerRulesIn(cloud::BackEndRegistry &registry,
                                const core::InstallationSettings &installation = core::InstallationSettings::current());
};

} // namespace app
