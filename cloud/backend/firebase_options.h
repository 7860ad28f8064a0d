#pragma once

#include "cloud/cloud_export.h"
#include "cloud/deployment_settings.h"

#include <QString>

namespace cloud {

// The options a back-end session is opened with. The back end is the firm's own (in this process
// or on its server, as the deployment settings say), so nothing here configures where it lives:
// the project is only a label, the same for every deployment.
struct KORVALINE_CLOUD_EXPORT FirebaseOptions {
    QString projectLabel = QStringLiteral("korvaline");

    static FirebaseOptions fromDeploymentSettings(
        const DeploymentSettings &settings = DeploymentSettings::current());

    friend bool operator==(const FirebaseOptions &, const FirebaseOptions &) = default;
};

} // namespace cloud
