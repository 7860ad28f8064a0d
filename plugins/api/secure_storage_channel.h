#pragma once

#include "plugins/api/plugins_export.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace plugins {

// Secrets of this device (the device identity, the signed-in account's refresh token).
class KORVALINE_PLUGIN_API_EXPORT SecureStorageChannel {
public:
    virtual ~SecureStorageChannel();
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<void> write(QString key, QString value) = 0;
    virtual QCoro::Task<void> remove(QString key) = 0;
};

} // namespace plugins
