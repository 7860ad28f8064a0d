#pragma once

#include <QCoroTask>

#include <chrono>
#include <optional>

namespace core {

// Awaited at the start of every remote repository and service call. A successful check is
// trusted for 180 seconds; after that the next call checks again, and when the back end cannot
// be reached the app goes into its blocked state and the call fails with
// FirebaseConnectivityBlockedException.
class FirebaseConnectivityGuard {
public:
    static constexpr std::chrono::microseconds kVerificationLifetime{180'000'000};

    // Returns at once in the local-only mode and while a verification is fresh.
    static QCoro::Task<void> requireAccess();
    // Records now as the last verified access.
    static void cacheVerifiedAccess();
    // Drops the last verified access, so the next call checks again (a session ended).
    static void forgetVerifiedAccess();

    static void resetForTesting();

private:
    static bool hasFreshVerification();

    static std::optional<qint64> lastVerifiedMicroseconds_;
};

} // namespace core
