/*
 * Looks the app up by name on each call and keeps only the core, never a store.
 */
#include "cloud/app/firestore_provider.h"

#include "cloud/app/firebase_core.h"

namespace cloud {

FirestoreProvider::FirestoreProvider(std::shared_ptr<FirebaseCore> core)
    : core_(std::move(core))
{
}

FirebaseFirestore FirestoreProvider::instanceFor(const QString &appName) const
{
    return core_->app(appName)->firestore();
}

} // namespace cloud
