#pragma once

#include "core/services/firestore_app_config_service.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>

namespace core {

// Keeps the tenant's app configuration document (the minimum and recommended versions) in step
// with the running version. One instance, held by the repository registry.
class AppConfigPersistenceService {
public:
    using VersionSource = std::function<QCoro::Task<QString>()>;
    using ServiceFactory = std::function<FirestoreAppConfigService()>;

    // With the active tenant's document.
    explicit AppConfigPersistenceService(VersionSource runningVersion);
    AppConfigPersistenceService(VersionSource runningVersion, ServiceFactory serviceFactory);
    ~AppConfigPersistenceService();

    // After sign-in. The first ordinary user of a tenant whose document is confirmed missing (or
    // has no usable minimum) seeds it with the running version; a root user only fills in
    // missing recommended versions. A read that failed changes nothing. Never fails.
    QCoro::Task<void> syncMinRequiredVersionForUser(bool isRoot);

private:
    QCoro::Task<void> sync(bool isRoot);
    FirestoreAppConfigService &service();

    VersionSource runningVersion_;
    ServiceFactory serviceFactory_;
    std::unique_ptr<FirestoreAppConfigService> service_;
};

} // namespace core
