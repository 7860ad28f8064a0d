/*
 * Resolves the app by name on each call, so the callables come from whichever app holds that name
 * now.
 */
#include "cloud/app/functions_provider.h"

#include "cloud/app/firebase_core.h"

namespace cloud {

FunctionsProvider::FunctionsProvider(std::shared_ptr<FirebaseCore> core)
    : core_(std::move(core))
{
}

FirebaseFunctions FunctionsProvider::instanceFor(const QString &appName) const
{
    return core_->app(appName)->functions();
}

} // namespace cloud
