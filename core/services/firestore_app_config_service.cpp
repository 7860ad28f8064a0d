/*
 * Reads the configuration through one path: read() opens the document behind the connectivity
 * guard, takes one snapshot, decodes it and sorts the outcome into unavailable, missing or found.
 * fetch() drops that status, and the two version lookups pick one platform's entry from what
 * fetch() returns. Nothing is kept between calls, so each lookup costs a read of its own.
 */
#include "core/services/firestore_app_config_service.h"

#include "core/firebase/firebase_service.h"
#include "core/utils/format_exception.h"

namespace core {

FirestoreAppConfigService::FirestoreAppConfigService()
    : document_(&FirestorePathResolver::appConfigDocument)
{
    // Fails at construction instead of at the first read; a service built on a supplied source
    // skips this check.
    FirebaseService::requireInitialized();
}

FirestoreAppConfigService::FirestoreAppConfigService(DocumentSource documentSource)
    : document_(std::move(documentSource))
{
}

QCoro::Task<std::optional<AppConfig>> FirestoreAppConfigService::fetch() const
{
    auto reading = read();
    const AppConfigReadResult result = co_await reading;
    co_return result.config;
}

QCoro::Task<AppConfigReadResult> FirestoreAppConfigService::read() const
{
    // Stands outside the try blocks below, so a blocked guard reaches the caller as an exception
    // and not as "unavailable".
    auto opening = document_.open();
    const std::optional<cloud::DocumentReference> document = co_await opening;
    // Without a tenant no document was looked at, so its absence is not confirmed either.
    if (!document)
        co_return AppConfigReadResult{AppConfigReadResult::Status::unavailable, std::nullopt};

    // A read that failed is no confirmed absence, unlike a missing or unusable document.
    cloud::DocumentSnapshot snapshot;
    bool readFailed = false;
    try {
        auto getting = document->get();
        snapshot = co_await getting;
    } catch (const std::exception &) {
        readFailed = true;
    }
    if (readFailed)
        co_return AppConfigReadResult{AppConfigReadResult::Status::unavailable, std::nullopt};
    std::optional<AppConfig> config;
    try {
        config = document_.recordOf(snapshot);
    } catch (const FormatException &) {
        // Only a FormatException makes the document count as missing; another failure of the
        // decoder propagates.
        config.reset();
    }
    if (!config)
        co_return AppConfigReadResult{AppConfigReadResult::Status::missing, std::nullopt};
    co_return AppConfigReadResult{AppConfigReadResult::Status::found, std::move(config)};
}

QCoro::Task<std::optional<QString>> FirestoreAppConfigService::fetchMinRequiredVersion(
    std::optional<QString> platform) const
{
    auto fetching = fetch();
    const std::optional<AppConfig> config = co_await fetching;
    if (!config)
        co_return std::nullopt;
    co_return config->minRequiredVersionFor(platform.value_or(kDefaultPlatform));
}

QCoro::Task<std::optional<QString>> FirestoreAppConfigService::fetchRecommendedVersion(
    std::optional<QString> platform) const
{
    auto fetching = fetch();
    const std::optional<AppConfig> config = co_await fetching;
    // An empty map answers none before a platform is looked up.
    if (!config || config->recommendedVersionByPlatform().isEmpty())
        co_return std::nullopt;
    co_return config->recommendedVersionFor(platform.value_or(kDefaultPlatform));
}

QCoro::Task<void> FirestoreAppConfigService::save(AppConfig config) const
{
    // A merge: a recommended pair this config does not write keeps its stored value.
    auto saving = document_.save(config.toFirestore());
    co_await saving;
}

} // namespace core
