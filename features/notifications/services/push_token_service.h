#pragma once

#include "features/features_namespace.h"

#include <QCoroTask>
#include <QString>

namespace features::notifications {

// The device's push token record of the active firm; this build only removes it.
class PushTokenService {
public:
    // Nothing without a firm.
    QCoro::Task<void> deleteToken(QString uid, QString deviceId) const;
};

} // namespace features::notifications
