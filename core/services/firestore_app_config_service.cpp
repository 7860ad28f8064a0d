#include "core/services/firestore_app_config_service.h"

#include "cloud/documents/field_value.h"
#include "cloud/documents/set_options.h"
#include "core/firebase/firebase_service.h"
#include "core/firebase/firestore_scope.h"
#include "core/services/firebase_connectivity_guard.h"
#include "core/utils/format_exception.h"

namespace core {

namespace {

std::optional<cloud::DocumentReference> activeTenantDocument()
{
    const std::optional<FirestorePathResolver> resolver = FirestoreScope::tryActive();
    if (!resolver)
        return std::nullopt;
    return resolver->appConfigDocument();
}

} // namespace

FirestoreAppConfigService::FirestoreAppConfigService()
    : documentSource_(&activeTenantDocument)
{
    FirebaseService::requireInitialized();
}

FirestoreAppConfigService::FirestoreAppConfigService(DocumentSource documentSource)
    : documentSource_(std::move(documentSource))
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
    co_await FirebaseConnectivityGuard::requireAccess();
    const std::optional<cloud::DocumentReference> document = documentSource_();
    if (!document)
        co_return AppConfigReadResult{AppConfigReadResult::Status::unavailable, std::nullopt};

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
    if (!snapshot.exists() || snapshot.data().empty())
        co_return AppConfigReadResult{AppConfigReadResult::Status::missing, std::nullopt};
    try {
        co_return AppConfigReadResult{AppConfigReadResult::Status::found, AppConfig::fromFirestore(snapshot.data())};
    } catch (const FormatException &) {
        co_return AppConfigReadResult{AppConfigReadResult::Status::missing, std::nullopt};
    }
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
    if (!config || config->recommendedVersionByPlatform().isEmpty())
        co_return std::nullopt;
    co_return config->recommendedVersionFor(platform.value_or(kDefaultPlatform));
}

QCoro::Task<void> FirestoreAppConfigService::save(AppConfig config) const
{
    co_await FirebaseConnectivityGuard::requireAccess();
    const std::optional<cloud::DocumentReference> document = documentSource_();
    if (!document)
        co_return;
    cloud::MapValue data = config.toFirestore();
    data.insert_or_assign(QStringLiteral("updatedAt"), cloud::FieldValue::serverTimestamp());
    // A merge: a recommended pair this config does not write keeps its stored value.
    auto writing = document->set(std::move(data), cloud::SetOptions::merge());
    co_await writing;
}

} // namespace core
