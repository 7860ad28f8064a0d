#pragma once

#include "features/auth/models/session_device_context.h"
#include "features/auth/services/device_identity_service.h"
#include "features/features_namespace.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>

namespace features::auth {

// Bundles what this device says about itself in its seat and session events: the device id,
// the computer's name, the operating-system label and the application version.
class DeviceContextService {
public:
    // The computer's name and the operating-system label.
    struct Metadata {
        QString deviceName;
        QString os;
    };
    using MetadataSource = std::function<Metadata()>;

    // Without a source the metadata comes from the installed system (`systemMetadata`).
    explicit DeviceContextService(std::shared_ptr<DeviceIdentityService> identity,
                                  MetadataSource metadata = {});

    QCoro::Task<SessionDeviceContext> collect();

    // The host name as the system reports it, and the label of `osLabel`.
    static Metadata systemMetadata();
    // On Windows "Windows " and the display version (such as "23H2"); the blank stays when the
    // system reports no display version. On Linux "Linux " and the distribution's pretty name
    // (such as "Linux Debian GNU/Linux 12 (bookworm)"); elsewhere the system's pretty name.
    static QString osLabel();
    static QString windowsLabel(const QString &displayVersion);

private:
    std::shared_ptr<DeviceIdentityService> identity_;
    MetadataSource metadata_;
};

} // namespace features::auth
