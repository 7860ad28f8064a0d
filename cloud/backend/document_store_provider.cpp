/*
 * Looks the app up by name on each call and keeps no store of its own between calls.
 */
#include "cloud/backend/document_store_provider.h"

#include "cloud/backend/back_end.h"

namespace cloud {

DocumentStoreProvider::DocumentStoreProvider(std::shared_ptr<BackEnd> core)
    : core_(std::move(core))
{
}

DocumentStore DocumentStoreProvider::instanceFor(const QString &appName) const
{
    return core_->app(appName)->documents();
}

} // namespace cloud
