#pragma once

#include "core/models/connectivity_failure_reason.h"

#include <QString>

#include <optional>

namespace core {

// What one connectivity check found. The checks only ever produce the four results of the
// named constructors below.
class ConnectivityCheckResult {
public:
    ConnectivityCheckResult(bool hasDeviceNetwork, bool hasInternet, bool isFirebaseReachable,
                            std::optional<ConnectivityFailureReason> failureReason);

    static ConnectivityCheckResult allClear();
    static ConnectivityCheckResult noDeviceNetwork();
    static ConnectivityCheckResult firebaseUnreachable();
    static ConnectivityCheckResult noInternet();

    bool hasDeviceNetwork() const { return hasDeviceNetwork_; }
    // The internet (or the back end) answered.
    bool hasInternet() const { return hasInternet_; }
    // The back end may be used; true when it was not probed at all.
    bool isFirebaseReachable() const { return isFirebaseReachable_; }
    std::optional<ConnectivityFailureReason> failureReason() const { return failureReason_; }

    // Translation keys of the blocking message; null without a failure reason.
    QString titleKey() const;
    QString messageKey() const;
    // A failure that may clear up by itself while the app starts (the network comes up late).
    bool isTransientStartupFailure() const;

    friend bool operator==(const ConnectivityCheckResult &, const ConnectivityCheckResult &) = default;

private:
    bool hasDeviceNetwork_;
    bool hasInternet_;
    bool isFirebaseReachable_;
    std::optional<ConnectivityFailureReason> failureReason_;
};

} // namespace core
