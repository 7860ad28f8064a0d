#pragma once

#include "app/app_namespace.h"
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

// A boot pass that found the database unusable: the translation key of the reason (its text
// holds "{file}") and the file. Nothing is retried and nothing falls back to the local-only mode.
struct SplashBootDatabaseUnusable {
    QString messageKey;
    QString file;

    friend bool operator==(const SplashBootDatabaseUnusable &, const SplashBootDatabaseUnusable &) = default;
};

// The outcome of one boot pass.
using SplashBootResult = std::variant<SplashBootDestination, SplashBootConnectivityBlocked, SplashBootDatabaseUnusable>;

} // namespace app
