/*
 * Runs the connectivity check and replaces its blocked error with the write-specific one; an
 * exception of another type passes through unchanged.
 */
#include "core/services/firebase_write_guard.h"

#include "core/services/firebase_connectivity_guard.h"
#include "core/services/firebase_write_blocked_exception.h"

namespace core {

QCoro::Task<void> FirebaseWriteGuard::requireWriteAccess()
{
    bool blocked = false;
    try {
        auto checking = FirebaseConnectivityGuard::requireAccess();
        co_await checking;
    } catch (const FirebaseConnectivityBlockedException &) {
        blocked = true;
    }
    // Thrown only after the handler has ended, so the connectivity error is already released.
    if (blocked)
        throw FirebaseWriteBlockedException();
}

} // namespace core
