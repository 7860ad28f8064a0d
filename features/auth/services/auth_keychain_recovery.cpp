/*
 * Recognises a keychain failure by its error code and reports through a bool whether the stored
 * items were cleared. A caller therefore keeps the original error itself and decides, on false, to
 * raise that one.
 */
#include "features/auth/services/auth_keychain_recovery.h"
#include "features/features_namespace.h"

#include "engine/channel_registry.h"
#include "features/auth/services/auth_keychain_channel.h"
#include "plugins/api/channel_names.h"

namespace features::auth {

AuthKeychainRecovery &AuthKeychainRecovery::instance()
{
    static AuthKeychainRecovery recovery;
    return recovery;
}

// The desktop's credential store holds no authentication items of ours to repair.
AuthKeychainRecovery::AuthKeychainRecovery()
    : platformSupported_(false)
{
}

bool AuthKeychainRecovery::isKeychainError(const cloud::BackEndException &error) const
{
    return error.code() == QLatin1String("keychain-error");
}

QCoro::Task<bool> AuthKeychainRecovery::recover()
{
    // Comes before the lookup, so an unsupported platform needs no channel registered.
    if (!platformSupported_)
        co_return false;
    try {
        const auto channel = engine::ChannelRegistry::instance().lookup<AuthKeychainChannel>(
            QString::fromLatin1(plugins::channels::kAuthKeychain));
        co_await channel->clearFirebaseAuthItems();
        co_return true;
    } catch (...) {
        // A failed lookup or clearing counts as not recovered; letting it escape would hide the
        // keychain error that the caller is handling.
        co_return false;
    }
}

} // namespace features::auth
