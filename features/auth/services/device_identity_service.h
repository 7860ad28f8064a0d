#pragma once

#include "features/features_namespace.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>

namespace plugins {
class SecureStorageChannel;
}

namespace features::auth {

// The stable random id of this installation. It is made once, kept in the device's secure
// store, and read back by every instance and every later start. When the secure store cannot be
// used (no plugin serves it, or it fails to read or write) the local preferences hold the id
// under the same key, so a broken keyring never blocks sign-in.
class DeviceIdentityService {
public:
    static constexpr const char *kDeviceIdKey = "korvaline_device_id";

    using SecureStoreSource = std::function<std::shared_ptr<plugins::SecureStorageChannel>()>;
    using IdGenerator = std::function<QString()>;

    // Without a source the secure store is looked up on the host's channel at each use; without
    // a generator ids are random version-4 UUIDs.
    explicit DeviceIdentityService(SecureStoreSource secureStore = {}, IdGenerator newId = {});

    // Never empty.
    QCoro::Task<QString> getDeviceId();

private:
    QCoro::Task<QString> readOrCreateSecure();
    QString readOrCreateInPreferences();

    SecureStoreSource secureStore_;
    IdGenerator newId_;
    QString deviceId_;
};

} // namespace features::auth
