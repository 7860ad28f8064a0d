/*
 * Brings the remote app configuration document up to date after sign-in. The public method checks
 * that Firebase is ready and absorbs errors, while sync reads the document and makes at most one
 * save, chosen by read status and user role.
 */
#include "core/services/app_config_persistence_service.h"

#include "core/firebase/firebase_bootstrap.h"

namespace core {

AppConfigPersistenceService::AppConfigPersistenceService(VersionSource runningVersion)
    : AppConfigPersistenceService(std::move(runningVersion), [] { return FirestoreAppConfigService(); })
{
}

AppConfigPersistenceService::AppConfigPersistenceService(VersionSource runningVersion, ServiceFactory serviceFactory)
    : runningVersion_(std::move(runningVersion))
    , serviceFactory_(std::move(serviceFactory))
{
}

AppConfigPersistenceService::~AppConfigPersistenceService() = default;

// The coroutine goes on using this object after it suspends, so the object must outlive the
// returned task.
QCoro::Task<void> AppConfigPersistenceService::syncMinRequiredVersionForUser(bool isRoot)
{
    // Checked before service() can run the factory, so no Firestore service is created while
    // Firebase is uninitialised.
    if (!FirebaseBootstrap::isInitialized())
        co_return;
    try {
        // The await has to stay inside the try, since that is where an exception from sync
        // surfaces.
        auto syncing = sync(isRoot);
        co_await syncing;
    } catch (...) {
        // The version document is a convenience for the administrators; signing in goes on
        // whatever happened to it.
    }
}

QCoro::Task<void> AppConfigPersistenceService::sync(bool isRoot)
{
    FirestoreAppConfigService &remote = service();
    auto reading = remote.read();
    const AppConfigReadResult result = co_await reading;
    switch (result.status) {
    case AppConfigReadResult::Status::unavailable:
        // Nothing is known about the document: writing now could replace a tenant's real
        // minimum with this user's version.
        co_return;
    case AppConfigReadResult::Status::missing: {
        // A root user leaves the document missing, so a root's version does not become the
        // tenant's minimum.
        if (isRoot)
            co_return;
        auto versioning = runningVersion_();
        const QString version = co_await versioning;
        auto saving = remote.save(AppConfig::seed(version, version));
        co_await saving;
        co_return;
    }
    case AppConfigReadResult::Status::found:
        // Relies on a found result carrying a config, which is dereferenced without a check.
        if (isRoot && result.config->needsRecommendedBackfill()) {
            auto saving = remote.save(result.config->backfillRecommendedFromMin());
            co_await saving;
        }
        co_return;
    }
}

// Creates the service on first use and then keeps it. If the factory throws, service_ stays empty
// and the next call tries again.
FirestoreAppConfigService &AppConfigPersistenceService::service()
{
    if (!service_)
        service_ = std::make_unique<FirestoreAppConfigService>(serviceFactory_());
    return *service_;
}

} // namespace core
