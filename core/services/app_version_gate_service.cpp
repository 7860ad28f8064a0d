/*
 * Compares the running version with a minimum and a recommended version read through config_, and
 * answers whether the user is stopped or offered an update. Both answers rest on
 * isUpdateRequired(), so the recommended version is fetched only once the minimum is met. The
 * process-wide gate sits in one slot, filled on first use and emptied by resetForTesting().
 */
#include "core/services/app_version_gate_service.h"

#include "core/services/app_version_service.h"
#include "core/utils/app_version_compare.h"

namespace core {

namespace {

std::unique_ptr<AppVersionGateService> &slot()
{
    static std::unique_ptr<AppVersionGateService> gate;
    return gate;
}

} // namespace

AppVersionGateService &AppVersionGateService::instance()
{
    auto &gate = slot();
    if (!gate)
        gate = std::make_unique<AppVersionGateService>(FirestoreAppConfigService(), &AppVersionService::getVersion,
                                                       SoftUpdateDismissStore::instance());
    return *gate;
}

void AppVersionGateService::resetForTesting()
{
    // Destroys the gate, so a reference taken from instance() earlier must not be used afterwards;
    // the next instance() builds a new one.
    slot().reset();
}

// The gate owns config and runningVersion but keeps only a reference to dismissStore, so the store
// must outlive it.
AppVersionGateService::AppVersionGateService(FirestoreAppConfigService config, VersionSource runningVersion,
                                             SoftUpdateDismissStore &dismissStore)
    : config_(std::move(config))
    , runningVersion_(std::move(runningVersion))
    , dismissStore_(dismissStore)
{
}

QCoro::Task<bool> AppVersionGateService::isUpdateRequired()
{
    auto fetching = config_.fetchMinRequiredVersion(FirestoreAppConfigService::kDefaultPlatform);
    const std::optional<QString> minimum = co_await fetching;
    // A missing or blank minimum means that no update is required, and the running version is then
    // not asked for.
    if (!minimum || minimum->trimmed().isEmpty())
        co_return false;
    auto versioning = runningVersion_();
    const QString running = co_await versioning;
    co_return !AppVersionCompare::isAtLeast(running, *minimum);
}

QCoro::Task<bool> AppVersionGateService::shouldBlockUser(bool isRootUser)
{
    if (isRootUser)
        co_return false;
    auto checking = isUpdateRequired();
    co_return co_await checking;
}

QCoro::Task<std::optional<QString>> AppVersionGateService::optionalUpdateRecommendedVersion()
{
    if (!optionalUpdateEnabled_)
        co_return std::nullopt;
    auto checking = isUpdateRequired();
    const bool blocked = co_await checking;
    if (blocked)
        co_return std::nullopt;
    auto fetching = config_.fetchRecommendedVersion(FirestoreAppConfigService::kDefaultPlatform);
    const std::optional<QString> fetched = co_await fetching;
    const QString recommended = fetched.value_or(QString()).trimmed();
    if (recommended.isEmpty())
        co_return std::nullopt;
    auto versioning = runningVersion_();
    const QString running = co_await versioning;
    if (AppVersionCompare::isAtLeast(running, recommended))
        co_return std::nullopt;
    // Asked last, with the same trimmed text that is returned, so the caller can hand that text on
    // to dismissOptionalUpdate() unchanged.
    if (!dismissStore_.shouldPromptFor(recommended))
        co_return std::nullopt;
    co_return recommended;
}

QCoro::Task<void> AppVersionGateService::dismissOptionalUpdate(QString version)
{
    auto dismissing = dismissStore_.dismissRecommendedVersion(version);
    co_await dismissing;
}

} // namespace core
