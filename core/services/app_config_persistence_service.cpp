#include "core/services/app_config_persistence_service.h"

AppConfigPersistenceService::AppConfigPersistenceService(VersionSource runningVersion)
    : runningVersion_(std::move(runningVersion))
{
}
