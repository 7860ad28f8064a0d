/*
 * Serves load, save and clear from one string in memory, with no coroutine suspending midway.
 */
#include "server/connection_auth_persistence.h"

namespace server {

QCoro::Task<std::optional<QString>> ConnectionAuthPersistence::loadRefreshToken()
{
    // Empty means no token, so saving an empty one loads as nullopt, like clearing.
    if (refreshToken_.isEmpty())
        co_return std::nullopt;
    co_return refreshToken_;
}

QCoro::Task<void> ConnectionAuthPersistence::saveRefreshToken(QString token)
{
    refreshToken_ = std::move(token);
    co_return;
}

QCoro::Task<void> ConnectionAuthPersistence::clearRefreshToken()
{
    refreshToken_.clear();
    co_return;
}

} // namespace server
