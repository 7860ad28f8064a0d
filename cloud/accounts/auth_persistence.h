#pragma once

#include "cloud/cloud_export.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace cloud {

// Where an app keeps its signed-in account's refresh token between runs (the device's secure
// store in the host). Without one, a sign-in lasts until the process ends.
class KORVALINE_CLOUD_EXPORT AuthPersistence {
public:
    virtual ~AuthPersistence();
    virtual QCoro::Task<std::optional<QString>> loadRefreshToken() = 0;
    virtual QCoro::Task<void> saveRefreshToken(QString token) = 0;
    virtual QCoro::Task<void> clearRefreshToken() = 0;
};

} // namespace cloud
