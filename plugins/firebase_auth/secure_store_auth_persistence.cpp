/*
 * Carries the three refresh-token operations over to the secure storage channel, under the single
 * key kKey. Each call looks the channel up afresh, so this object can be built before that channel
 * is served. Nothing is cached here.
 */
#include "plugins/firebase_auth/secure_store_auth_persistence.h"

#include "engine/channel_registry.h"
#include "plugins/api/channel_names.h"
#include "plugins/api/secure_storage_channel.h"

namespace plugins {

namespace {

std::shared_ptr<SecureStorageChannel> store(engine::ChannelRegistry &channels)
{
    return channels.lookup<SecureStorageChannel>(QString::fromLatin1(channels::kSecureStorage));
}

} // namespace

SecureStoreAuthPersistence::SecureStoreAuthPersistence(engine::ChannelRegistry &channels)
    : channels_(channels)
{
}

QCoro::Task<std::optional<QString>> SecureStoreAuthPersistence::loadRefreshToken()
{
    // Held in the coroutine's frame, so the channel stays alive until the awaited call is done.
    const auto secure = store(channels_);
    co_return co_await secure->read(kKey);
}

QCoro::Task<void> SecureStoreAuthPersistence::saveRefreshToken(QString token)
{
    const auto secure = store(channels_);
    co_await secure->write(kKey, std::move(token));
}

QCoro::Task<void> SecureStoreAuthPersistence::clearRefreshToken()
{
    const auto secure = store(channels_);
    co_await secure->remove(kKey);
}

} // namespace plugins
