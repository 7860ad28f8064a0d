/*
 * Deletes the token document of one user's device in the active firm; without a firm it returns
 * before making any request.
 */
#include "features/notifications/services/push_token_service.h"
#include "features/features_namespace.h"

#include "core/firebase/firestore_scope.h"

namespace features::notifications {

QCoro::Task<void> PushTokenService::deleteToken(QString uid, QString deviceId) const
{
    const std::optional<FirestorePathResolver> scope = FirestoreScope::tryActive();
    if (!scope)
        co_return;
    co_await scope->notificationTokenDocument(uid, deviceId).deleteDocument();
}

} // namespace features::notifications
