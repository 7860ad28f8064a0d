#pragma once

#include <QString>

// What a device says about itself in every seat write and session event.
struct SessionDeviceContext {
    QString deviceId;
    QString deviceName;
    QString os;
    QString appVersion;

    friend bool operator==(const SessionDeviceContext &, const SessionDeviceContext &) = default;
};
