#include "core/services/firebase_connectivity_guard.h"

#include "core/firebase/firebase_bootstrap.h"
#include "core/services/connectivity_service.h"
#include "core/services/firebase_connectivity_blocked_exception.h"
#include "core/services/network_controller.h"
#include "core/utils/app_clock.h"

namespace core {

std::optional<qint64> FirebaseConnectivityGuard::lastVerifiedMicroseconds_;

QCoro::Task<void> FirebaseConnectivityGuard::requireAccess()
{
    if (!FirebaseBootstrap::isInitialized())
        co_return;
    if (hasFreshVerification())
        co_return;
    const quint64 check = NetworkController::instance().startCheck();
    const ConnectivityCheckResult result = co_await ConnectivityService::check();
    if (!result.isFirebaseReachable()) {
        lastVerifiedMicroseconds_.reset();
        // The overlay goes up before the caller hears of the refusal, unless the line came back
        // (or a later check said so) while this one ran.
        NetworkController::instance().applyCheckResult(result, check);
        throw FirebaseConnectivityBlockedException();
    }
    cacheVerifiedAccess();
}

void FirebaseConnectivityGuard::cacheVerifiedAccess()
{
    lastVerifiedMicroseconds_ = AppClock::instance().nowMicroseconds();
}

void FirebaseConnectivityGuard::forgetVerifiedAccess()
{
    lastVerifiedMicroseconds_.reset();
}

void FirebaseConnectivityGuard::resetForTesting()
{
    lastVerifiedMicroseconds_.reset();
}

bool FirebaseConnectivityGuard::hasFreshVerification()
{
    if (!lastVerifiedMicroseconds_)
        return false;
    const qint64 elapsed = AppClock::instance().nowMicroseconds() - *lastVerifiedMicroseconds_;
    // A clock set back since the check proves nothing about the age of the check.
    return elapsed >= 0 && elapsed < kVerificationLifetime.count();
}

} // namespace core
