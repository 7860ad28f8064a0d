#include "core/app/app_repository_registry.h"

#include "core/firebase/firebase_bootstrap.h"
#include "core/services/app_config_persistence_service.h"
#include "core/services/firestore_organization_settings_service.h"
#include "core/services/organization_settings_persistence_service.h"
#include "core/utils/app_version.h"

#include <memory>

namespace {

// The slots, in the order they are filled. Each repository slot is built for `remote`: the
// back-end repository holding its local one, or the local one alone.
struct Slots {
    bool remote = false;
    std::unique_ptr<OrganizationSettingsPersistenceService> organizationSettings;
    std::unique_ptr<AppConfigPersistenceService> appConfig;
};

std::unique_ptr<Slots> &registry()
{
    static std::unique_ptr<Slots> filled;
    return filled;
}

} // namespace

OrganizationSettingsPersistenceService &AppRepositoryRegistry::organizationSettings()
{
    ensureInitialized();
    return *registry()->organizationSettings;
}

AppConfigPersistenceService &AppRepositoryRegistry::appConfig()
{
    ensureInitialized();
    return *registry()->appConfig;
}

void AppRepositoryRegistry::resetForTesting()
{
    registry().reset();
}

void AppRepositoryRegistry::ensureInitialized()
{
    auto &current = registry();
    if (current)
        return;
    auto filled = std::make_unique<Slots>();
    // Read once: every slot below is built for the same mode.
    filled->remote = FirebaseBootstrap::isInitialized();
    // The same in both modes: the service itself stays local while the back end is not in use.
    filled->organizationSettings = std::make_unique<OrganizationSettingsPersistenceService>(
        FirestoreOrganizationSettingsService());
    filled->appConfig = std::make_unique<AppConfigPersistenceService>(
        []() -> QCoro::Task<QString> { co_return AppVersion::current(); });
    current = std::move(filled);
}
