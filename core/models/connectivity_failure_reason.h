#pragma once

#include <QString>

namespace core {

// Why a connectivity check did not give the all-clear, in the order the checks look.
enum class ConnectivityFailureReason {
    noDeviceNetwork,
    noInternetReachability,
    firebaseUnreachable,
    // Reserved for the exchange-rate feeds; no connectivity check produces it.
    exchangeRatesUnavailable,
};

// "ConnectivityFailureReason." followed by the value's name.
QString toString(ConnectivityFailureReason reason);

} // namespace core
