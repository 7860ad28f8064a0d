#pragma once

#include "features/features_namespace.h"

#include <QString>

namespace features::auth {

// What a device says about itself in every seat write and session event.
struct SessionDeviceContext {
    QString deviceId;
    QString deviceName;
    QString os;
    QString appVersion;

    friend bool operator==(const SessionDeviceContext &, const SessionDeviceContext &) = default;
};

} // namespace features::auth
