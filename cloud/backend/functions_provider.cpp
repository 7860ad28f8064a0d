/*
 * Resolves the name anew on each call, so the callables belong to the app now registered under it.
 */
#include "cloud/backend/functions_provider.h"

#include "cloud/backend/back_end.h"

namespace cloud {

FunctionsProvider::FunctionsProvider(std::shared_ptr<BackEnd> core)
    : core_(std::move(core))
{
}

BackEndFunctions FunctionsProvider::instanceFor(const QString &appName) const
{
    return core_->app(appName)->functions();
}

} // namespace cloud
