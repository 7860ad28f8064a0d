#pragma once

#include "features/features_namespace.h"

#include <QString>

#include <functional>

namespace features::auth {

// Passes the progress keys of start-up and sign-in to the one listener that wants them (the
// splash, while authentication starts); does nothing without a listener.
class AuthGateStatusReporter {
public:
    using Listener = std::function<void(const QString &key)>;

    static void setListener(Listener listener);
    static void clearListener();
    static void report(const QString &key);
};

} // namespace features::auth
