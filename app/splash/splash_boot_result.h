#pragma once

#include "app/app_namespace.h"
#include "core/firebase/firebase_bootstrap.h"
#include "core/models/connectivity_check_result.h"

#include <QString>

#include <variant>

namespace app {

// The screen a boot pass sends the user to, replacing the splash.
enum class SplashDestinationKind {
    verifyEmailPage,
    loginPage,
    appShellPage,
};

// A boot pass that ended with a screen to go to; `email` is the address to verify for the
// verification page and empty otherwise.
struct SplashBootDestination {
    SplashDestinationKind kind = SplashDestinationKind::appShellPage;
    QString email;

    static SplashBootDestination verifyEmailPage(const QString &email)
    {
        return {SplashDestinationKind::verifyEmailPage, email};
    }
    static SplashBootDestination loginPage() { return {SplashDestinationKind::loginPage, {}}; }
    static SplashBootDestination appShellPage() { return {SplashDestinationKind::appShellPage, {}}; }

    friend bool operator==(const SplashBootDestination &, const SplashBootDestination &) = default;
};

// A boot pass that could not reach what it needs; the splash retries or shows a notice.
struct SplashBootConnectivityBlocked {
    ConnectivityCheckResult result;

    friend bool operator==(const SplashBootConnectivityBlocked &, const SplashBootConnectivityBlocked &) = default;
};

// A boot pass that found the back end could not be brought up (the database, the firm's server
// or its address): nothing is retried, and the local-only mode is entered only when the user
// chooses to go on with the configurator.
struct SplashBootStartFailure {
    FirebaseBootstrap::StartFailure failure;

    friend bool operator==(const SplashBootStartFailure &, const SplashBootStartFailure &) = default;
};

// The outcome of one boot pass.
using SplashBootResult = std::variant<SplashBootDestination, SplashBootConnectivityBlocked, SplashBootStartFailure>;

} // namespace app
