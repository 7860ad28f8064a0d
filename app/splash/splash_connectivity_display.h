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

    // The key the splash shows: on the firm's server (`serverAddress` not empty) a back end out
    // of reach is that server, named by its address, not the internet connection.
    static std::optional<QString> noticeKeyFor(const ConnectivityCheckResult &result, const QString &serverAddress);
    // The text of a notice key with the server's address filled in.
    static QString noticeText(const QString &key, const QString &serverAddress, const QString &languageCode = QString());

    // Whether the splash tries again by itself. A firm's server that the device's network reached
    // and that gave no answer within the whole check will not give one a few seconds later: its
    // address is what the user must see, without a minute of "Checking connectivity..." first.
    static bool retriesOnItsOwn(const ConnectivityCheckResult &result, const QString &serverAddress);
};

} // namespace app
