/*
 * Turns a failure reason into a fixed text made of the type's name and the value's name.
 */
#include "core/models/connectivity_failure_reason.h"

namespace core {

QString toString(ConnectivityFailureReason reason)
{
    switch (reason) {
    case ConnectivityFailureReason::noDeviceNetwork:
        return QStringLiteral("ConnectivityFailureReason.noDeviceNetwork");
    case ConnectivityFailureReason::noInternetReachability:
        return QStringLiteral("ConnectivityFailureReason.noInternetReachability");
    case ConnectivityFailureReason::firebaseUnreachable:
        return QStringLiteral("ConnectivityFailureReason.firebaseUnreachable");
    case ConnectivityFailureReason::exchangeRatesUnavailable:
        return QStringLiteral("ConnectivityFailureReason.exchangeRatesUnavailable");
    }
    // Reached only by a number outside the enumerators, for instance after a cast; the result is
    // then a null string.
    return {};
}

} // namespace core
