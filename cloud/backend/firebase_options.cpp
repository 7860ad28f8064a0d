/*
 * Returns the default options whatever the settings hold, so the parameter stays unnamed.
 */
#include "cloud/backend/firebase_options.h"

namespace cloud {

FirebaseOptions FirebaseOptions::fromDeploymentSettings(const DeploymentSettings &)
{
    return FirebaseOptions{};
}

} // namespace cloud
