/*
 * Copies the deployment's project values into a FirebaseOptions.
 */
#include "cloud/app/firebase_options.h"

namespace cloud {

FirebaseOptions FirebaseOptions::fromDeploymentSettings(const DeploymentSettings &settings)
{
    const auto &f = settings.firebase;
    // Filled by position, so this order must follow the field declarations; two swapped strings
    // would still compile.
    return FirebaseOptions{f.apiKey,    f.appId,      f.messagingSenderId,
                           f.projectId, f.authDomain, f.storageBucket};
}

} // namespace cloud
