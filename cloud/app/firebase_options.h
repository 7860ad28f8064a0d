#pragma once

#include "cloud/cloud_export.h"
#include "cloud/deployment_settings.h"

#include <QString>

namespace cloud {

// The six values that name a back-end project. With the embedded engine they only label the
// project; where the data lives is the deployment's database setting.
struct KORVALINE_CLOUD_EXPORT FirebaseOptions {
    QString apiKey;
    QString appId;
    QString messagingSenderId;
    QString projectId;
    QString authDomain;
    QString storageBucket;

    static FirebaseOptions fromDeploymentSettings(
        const DeploymentSettings &settings = DeploymentSettings::current());

    friend bool operator==(const FirebaseOptions &, const FirebaseOptions &) = default;
};

} // namespace cloud
