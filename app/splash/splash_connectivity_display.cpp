#include "app/app_namespace.h"
#include "app/splash/splash_connectivity_display.h"

namespace app {

std::optional<QString> SplashConnectivityDisplay::messageKeyFor(const ConnectivityCheckResult &result)
{
    const std::optional<ConnectivityFailureReason> reason = result.failureReason();
    if (!reason)
        return std::nullopt;
    switch (*reason) {
    case ConnectivityFailureReason::noDeviceNetwork:
        return QStringLiteral("splash_connectivity_no_network_message");
    case ConnectivityFailureReason::noInternetReachability:
        return QStringLiteral("splash_connectivity_no_internet_message");
    case ConnectivityFailureReason::firebaseUnreachable:
        return QStringLiteral("splash_connectivity_database_unreachable_message");
    case ConnectivityFailureReason::exchangeRatesUnavailable:
        return QStringLiteral("connectivity_exchange_rates_message");
    }
    return std::nullopt;
}

} // namespace app
