/*
 * Describes the outcome of a connectivity check as three flags and an optional failure reason, and
 * derives from it the translation keys of a message. Texts and the transient test depend on the
 * reason alone; the flags are never consulted for them.
 */
#include "core/models/connectivity_check_result.h"

namespace core {

// Stores the values as given and does not check that flags and reason agree; the named
// constructors supply matching sets.
ConnectivityCheckResult::ConnectivityCheckResult(
    bool hasDeviceNetwork, bool hasInternet, bool isFirebaseReachable,
    std::optional<ConnectivityFailureReason> failureReason)
    : hasDeviceNetwork_(hasDeviceNetwork)
    , hasInternet_(hasInternet)
    , isFirebaseReachable_(isFirebaseReachable)
    , failureReason_(failureReason)
{
}

ConnectivityCheckResult ConnectivityCheckResult::allClear()
{
    return {true, true, true, std::nullopt};
}

ConnectivityCheckResult ConnectivityCheckResult::noDeviceNetwork()
{
    return {false, false, false, ConnectivityFailureReason::noDeviceNetwork};
}

// Also reports no internet, so its flags equal those of noInternet and only the reason tells the
// two apart.
ConnectivityCheckResult ConnectivityCheckResult::firebaseUnreachable()
{
    return {true, false, false, ConnectivityFailureReason::firebaseUnreachable};
}

ConnectivityCheckResult ConnectivityCheckResult::noInternet()
{
    return {true, false, false, ConnectivityFailureReason::noInternetReachability};
}

QString ConnectivityCheckResult::titleKey() const
{
    if (!failureReason_)
        return {};
    // With no default label, compilers can warn here when a new reason lacks a case.
    switch (*failureReason_) {
    case ConnectivityFailureReason::noDeviceNetwork:
        return QStringLiteral("connectivity_no_network_title");
    case ConnectivityFailureReason::noInternetReachability:
        return QStringLiteral("connectivity_no_internet_title");
    case ConnectivityFailureReason::firebaseUnreachable:
        return QStringLiteral("connectivity_database_unreachable_title");
    case ConnectivityFailureReason::exchangeRatesUnavailable:
        return QStringLiteral("connectivity_exchange_rates_title");
    }
    return {};
}

// Must cover the same reasons as titleKey, or a message would show only one of its two texts.
QString ConnectivityCheckResult::messageKey() const
{
    if (!failureReason_)
        return {};
    switch (*failureReason_) {
    case ConnectivityFailureReason::noDeviceNetwork:
        return QStringLiteral("connectivity_no_network_message");
    case ConnectivityFailureReason::noInternetReachability:
        return QStringLiteral("connectivity_no_internet_message");
    case ConnectivityFailureReason::firebaseUnreachable:
        return QStringLiteral("connectivity_database_unreachable_message");
    case ConnectivityFailureReason::exchangeRatesUnavailable:
        return QStringLiteral("connectivity_exchange_rates_message");
    }
    return {};
}

bool ConnectivityCheckResult::isTransientStartupFailure() const
{
    if (!failureReason_)
        return false;
    // Written as an exclusion, so a newly added reason counts as transient unless it is ruled out
    // here.
    return *failureReason_ != ConnectivityFailureReason::exchangeRatesUnavailable;
}

} // namespace core
