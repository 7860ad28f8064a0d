/*
 * Finds the app by name on each call; an unknown name throws in app(), so no null is dereferenced.
 */
#include "cloud/backend/account_client_provider.h"

#include "cloud/backend/back_end.h"

namespace cloud {

AccountClientProvider::AccountClientProvider(std::shared_ptr<BackEnd> core)
    : core_(std::move(core))
{
}

std::shared_ptr<AccountClient> AccountClientProvider::instanceFor(const QString &appName) const
{
    return core_->app(appName)->auth();
}

} // namespace cloud
