/*
 * Holds a listener back until the connectivity guard lets it through, and turns a refusal into a
 * plain false.
 */
#include "features/offers/repositories/repository_listener_watch.h"

#include "core/services/firebase_connectivity_guard.h"
#include "core/utils/caught.h"

namespace features::offers {

QCoro::Task<bool> RepositoryListenerWatch::admit(std::shared_ptr<RepositoryListenerWatch> watch)
{
    QCoro::Task<Caught<bool>> access = caught([]() -> QCoro::Task<bool> {
        co_await FirebaseConnectivityGuard::requireAccess();
        co_return true;
    }());
    const Caught<bool> allowed = co_await std::move(access);
    // Read after the await, since a cancel can lower the shared flag while the guard is still
    // answering.
    if (allowed.error || !*watch->active) {
        *watch->active = false;
        co_return false;
    }
    co_return true;
}

} // namespace features::offers
