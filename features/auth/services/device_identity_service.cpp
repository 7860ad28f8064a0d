/*
 * Gives the device an id that outlasts the process: the secure store is tried first, and the local
 * preferences step in when it fails. In either place an existing id is reused and a new one is
 * written before it is returned. The result is then held in memory, so later calls on the same
 * object touch no store.
 */
#include "features/auth/services/device_identity_service.h"
#include "features/features_namespace.h"

#include "core/stores/local_preferences.h"
#include "engine/channel_registry.h"
#include "plugins/api/channel_names.h"
#include "plugins/api/secure_storage_channel.h"

#include <stdexcept>
#include <QUuid>

#include <exception>

namespace features::auth {

DeviceIdentityService::DeviceIdentityService(SecureStoreSource secureStore, IdGenerator newId)
    : secureStore_(std::move(secureStore))
    , newId_(std::move(newId))
{
    // Empty arguments get the real channel and a random UUID; the channel is looked up when an id
    // is needed, not at construction.
    if (!secureStore_) {
        secureStore_ = [] {
            return engine::ChannelRegistry::instance().lookup<plugins::SecureStorageChannel>(
                QString::fromLatin1(plugins::channels::kSecureStorage));
        };
    }
    if (!newId_)
        newId_ = [] { return QUuid::createUuid().toString(QUuid::WithoutBraces); };
}

QCoro::Task<QString> DeviceIdentityService::getDeviceId()
{
    if (!deviceId_.isEmpty()) {
        // A local copy: GCC 12 moves out of a member named in co_return.
        const QString held = deviceId_;
        co_return held;
    }
    QString id;
    // A flag carries the failure out of the handler, and the fallback runs after it.
    bool secureFailed = false;
    try {
        id = co_await readOrCreateSecure();
    } catch (...) {
        secureFailed = true;
    }
    if (secureFailed)
        id = readOrCreateInPreferences();
    // An id from the fallback is held as well, so this object does not try the secure store again
    // once it has one.
    deviceId_ = id;
    co_return id;
}

QCoro::Task<QString> DeviceIdentityService::readOrCreateSecure()
{
    const QString key = QString::fromLatin1(kDeviceIdKey);
    const std::shared_ptr<plugins::SecureStorageChannel> store = secureStore_();
    // Thrown so that an absent store takes the same way to the preferences as one that fails.
    if (!store)
        throw std::runtime_error("no secure store");
    const std::optional<QString> stored = co_await store->read(key);
    // An empty stored id counts as none and is overwritten with a new one.
    if (stored && !stored->isEmpty())
        co_return *stored;
    const QString created = newId_();
    // If this write fails, the new id is dropped and the fallback supplies its own, so an id that
    // was not stored is not handed out from here.
    co_await store->write(key, created);
    co_return created;
}

QString DeviceIdentityService::readOrCreateInPreferences()
{
    // The same key as in the secure store, but a separate value: neither store is copied to the
    // other.
    const QString key = QString::fromLatin1(kDeviceIdKey);
    LocalPreferences &preferences = LocalPreferences::instance();
    const std::optional<QString> stored = preferences.getString(key);
    if (stored && !stored->isEmpty())
        return *stored;
    const QString created = newId_();
    preferences.setString(key, created);
    return created;
}

} // namespace features::auth
