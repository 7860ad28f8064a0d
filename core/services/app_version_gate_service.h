#pragma once

#include "core/services/firestore_app_config_service.h"
#include "core/services/soft_update_dismiss_store.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace core {

// Decides after sign-in whether the running version may be used with the tenant: a version
// below the tenant's minimum for "windows" blocks every user but a root administrator. A
// minimum that cannot be read never blocks anyone.
class AppVersionGateService {
public:
    using VersionSource = std::function<QCoro::Task<QString>()>;

    // The process-wide gate; StateError in the local-only mode.
    static AppVersionGateService &instance();
    static void resetForTesting();

    AppVersionGateService(FirestoreAppConfigService config, VersionSource runningVersion,
                          SoftUpdateDismissStore &dismissStore);

    QCoro::Task<bool> isUpdateRequired();
    // Root administrators are never blocked (their minimum is not even read); anyone else,
    // signed in or not, is blocked when the running version is below the minimum.
    QCoro::Task<bool> shouldBlockUser(bool isRootUser);
    // The version to offer in the optional-update dialog, or none. The optional prompt is off
    // in this product, so this is always none.
    QCoro::Task<std::optional<QString>> optionalUpdateRecommendedVersion();
    QCoro::Task<void> dismissOptionalUpdate(QString version);

private:
    FirestoreAppConfigService config_;
    VersionSource runningVersion_;
    SoftUpdateDismissStore &dismissStore_;
    bool optionalUpdateEnabled_ = false;
};

} // namespace core
