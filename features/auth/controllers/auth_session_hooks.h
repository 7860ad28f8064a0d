#pragma once

#include "features/auth/models/account_deletion_scope.h"
#include "features/features_namespace.h"

#include <QCoroTask>
#include <QString>

#include <functional>

namespace ui { class AppNavigator; }

namespace features::auth {

// What sign-in and the teardowns ask of the subsystems around accounts: the single-session
// controller, notifications, the list controllers, the post-sign-in work, the sign-in screen
// and the home screen. Each is set by the application once its owner exists; an unset entry is
// skipped, so the controller runs headless and in tests with only what they provide.
struct AuthSessionHooks {
    // Single active session.
    std::function<void(std::function<QCoro::Task<void>()> signOutOnRevocation)> registerRevocationCallback;
    std::function<void()> prefetchDeviceContext;
    std::function<void()> beginVoluntarySignOut;
    std::function<void()> endVoluntarySignOut;
    std::function<void()> endRemoteRevocation;
    std::function<QCoro::Task<void>(bool recordLogoutEvent)> releaseSession;
    // Takes the seat again for `uid`: an account deletion that failed after the seat was given
    // up leaves the user signed in, and signed in means holding the seat.
    std::function<QCoro::Task<void>(QString uid)> claimSession;
    std::function<void()> clearRevocationNotice;

    // Notifications.
    std::function<QCoro::Task<void>()> deletePushTokenIfNeeded;
    std::function<void()> resetPushController;
    std::function<void()> stopNotificationInbox;

    // Lists and watches of the signed-in tenant; the list resets run together and are awaited
    // together.
    std::function<QCoro::Task<void>()> resetListControllers;
    std::function<void()> stopTemplateWatch;
    // Drops what the device keeps of the tenant's records (the fallback copies of its lists), so
    // the next account, of whatever firm, starts without them.
    std::function<void()> clearTenantCaches;

    // Post-sign-in work and the connectivity guard's remembered success.
    std::function<void()> resetPostGateWork;
    std::function<void(const QString &uid)> scheduleFreshSignIn;
    std::function<void(const QString &uid)> scheduleColdStartRestore;
    std::function<void()> forgetConnectivityVerification;

    // The screens around the accounts: the root navigator (none until the root screen is
    // built), the shell's tab after a sign-in or a teardown, and the focused input, which lets go
    // of what it holds before the credentials are used.
    std::function<AppNavigator *()> navigator;
    std::function<void()> resetToDefaultTab;
    std::function<void()> releaseInputFocus;

    // Puts the sign-in screen on `navigator` and removes every other route.
    std::function<void(AppNavigator *navigator)> showSignIn;
    // Puts the signed-in home screen on `navigator` and removes every other route: the sign-in
    // pages do not know which screen that is.
    std::function<void(AppNavigator *navigator)> showHome;
};

} // namespace features::auth
