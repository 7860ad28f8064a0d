/*
 * Finds the app by name in the core on each call, so a deleted app also gives "no-app".
 */
#include "cloud/app/firebase_auth_provider.h"

#include "cloud/app/firebase_core.h"

namespace cloud {

FirebaseAuthProvider::FirebaseAuthProvider(std::shared_ptr<FirebaseCore> core)
    : core_(std::move(core))
{
}

std::shared_ptr<FirebaseAuth> FirebaseAuthProvider::instanceFor(const QString &appName) const
{
    return core_->app(appName)->auth();
}

} // namespace cloud
