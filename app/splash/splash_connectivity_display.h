#pragma once

#include "app/app_namespace.h"
#include "core/models/connectivity_check_result.h"

#include <QString>

#include <optional>

namespace app {

// The splash's own wording of a failed start-up check: shorter than the blocking overlay's and
// always ending with what to do.
class SplashConnectivityDisplay {
public:
    // The translation key of the notice; null when the result has no failure.
    static std::optional<QString> messageKeyFor(const ConnectivityCheckResult &result);
};

} // namespace app
