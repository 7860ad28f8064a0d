#pragma once

#include "core/models/connectivity_check_result.h"

#include <QCoroTask>
#include <QHostAddress>
#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace core {

// Answers, before remote work, whether the device has a network, whether the internet answers
// and whether the back end answers, in one result.
class ConnectivityService {
public:
    static constexpr std::chrono::seconds kDeviceNetworkWait{8};
    static constexpr std::chrono::milliseconds kStartupSettle{350};
    static constexpr std::chrono::seconds kPauseBetweenStartupPasses{1};
    static constexpr int kStartupPasses = 3;
    static constexpr int kStartupProbeAttempts = 3;

    // No network at all answers at once. With the back end required (and in use) it probes the
    // back end; otherwise it tries the public host name.
    static QCoro::Task<ConnectivityCheckResult> check(
        bool requireFirebase = true, std::optional<int> firebaseProbeMaxAttempts = std::nullopt);

    // The patient variant for the app's first screen: gives a network that comes up late a few
    // seconds, and tries again while the failure is one that clears up by itself.
    static QCoro::Task<ConnectivityCheckResult> checkForStartup();

    // Up to 8 seconds for the device to report any network.
    static QCoro::Task<bool> waitForDeviceNetworkReady();

    static QCoro::Task<bool> canFetchExchangeRates();

    static constexpr std::chrono::seconds kHostLookupLimit{5};
    // The internet probe's host name: a deployment setting.
    static QString internetProbeHost();
    // Addresses of a host name; an empty list when it does not resolve. Host-name resolution of
    // the system unless a test sets its own.
    using HostResolver = std::function<QCoro::Task<QList<QHostAddress>>(QString hostName)>;
    static const HostResolver &hostResolver();
    static void setHostResolverForTesting(std::optional<HostResolver> resolver);

private:
    static bool hasDeviceNetwork();
};

// Whether the internet probe's host name resolves to an address within 5 seconds.
QCoro::Task<bool> hasInternetReachability();

} // namespace core
