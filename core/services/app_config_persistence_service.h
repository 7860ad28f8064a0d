#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>

// Keeps the tenant's app configuration document (the minimum and recommended versions) in step
// with the running version. One instance, held by the repository registry.
class AppConfigPersistenceService {
public:
    using VersionSource = std::function<QCoro::Task<QString>()>;

    explicit AppConfigPersistenceService(VersionSource runningVersion);

private:
    VersionSource runningVersion_;
};
