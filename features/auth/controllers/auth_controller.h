#pragma once

#include "features/auth/controllers/auth_session_hooks.h"
#include "features/auth/models/account_deletion_scope.h"
#include "features/auth/domain/app_user.h"
#include "features/features_namespace.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace features::auth {

class GlobalUserRepository;
class TenantRegistrationService;
class TenantResolverService;
class UserRepository;

// The signed-in state of the application: who is signed in (`currentUser`, the user record of
// the active tenant), whether an account operation is running, and whether the signed-in account
// must verify its e-mail first. It restores the session at start-up, signs in, and tears the
// session down on a voluntary sign-out, a revocation from another device and an account
// deletion.
//
// Every sign-in, finalisation and teardown begins a transition (`sessionGeneration` grows). A
// transition publishes a user, signs the account out or clears the session at its end only while
// no newer transition has begun, so a sign-in that starts during a slow sign-out is not undone.
class AuthController : public QObject {
    Q_OBJECT

public:
    static AuthController &instance();
    static void resetForTesting();
    ~AuthController() override;

    const std::optional<AppUser> &currentUser() const { return currentUser_; }
    bool isSignedIn() const { return currentUser_.has_value(); }
    bool isLoading() const { return isLoading_; }
    // The sign-in screen clears a busy flag left behind by the teardown that led to it.
    void clearLoading() { setLoading(false); }
    bool pendingEmailVerification() const { return pendingEmailVerification_; }
    const std::optional<QString> &pendingEmail() const { return pendingEmail_; }
    int sessionGeneration() const { return sessionGeneration_; }
    // A sign-up holds its new founder at e-mail verification (with the address to show) until
    // the address is confirmed.
    void setPendingEmailVerification(bool pending, std::optional<QString> email)
    {
        setPending(pending, std::move(email));
    }

    void setHooks(AuthSessionHooks hooks);
    const AuthSessionHooks &hooks() const { return hooks_; }
    // The tenant's user store, from the repository registry.
    UserRepository &userRepository();

    // Start-up: restores the previous session under a 20-second limit. Nothing in the
    // local-only mode.
    QCoro::Task<void> initialize();
    QCoro::Task<void> signIn(QString email, QString password);
    QCoro::Task<void> finalizeSessionAfterEmailVerification();
    QCoro::Task<void> signOut();
    QCoro::Task<void> signOutFromPendingEmailVerification();
    QCoro::Task<void> signOutFromRemoteSessionRevocation();
    QCoro::Task<AccountDeletionScope> deleteAccount(QString email, QString password);

Q_SIGNALS:
    void currentUserChanged();
    void isLoadingChanged();
    void pendingEmailVerificationChanged();

private:
    friend class AuthPermissionSync;

    AuthController();

    int beginTransition() { return ++sessionGeneration_; }
    bool isCurrent(int generation) const { return generation == sessionGeneration_; }
    void setLoading(bool loading);
    void setPending(bool pending, std::optional<QString> email);
    void publishUser(std::optional<AppUser> user);
    void registerRevocationCallback();

    GlobalUserRepository &globalUsers();
    TenantResolverService &tenantResolver();
    TenantRegistrationService &registration();

    QCoro::Task<void> initializeColdStartSession(int generation);
    QCoro::Task<bool> shouldBlockForEmailVerification(QString uid);
    QCoro::Task<void> restoreSessionGate(QString uid, QString email, int generation);
    QCoro::Task<void> finishSignIn(QString uid);
    QCoro::Task<void> clearSession();
    QCoro::Task<void> clearSessionIfCurrent(int generation);
    QCoro::Task<void> navigateToLogin();
    QCoro::Task<void> voluntarySignOut(bool recordLogoutEvent);
    // The frame of every way out of a session: `steps`, then the sign-in screen (when
    // `navigate`) with the session cleared and the first tab chosen again; the busy flag drops
    // and `end` runs whatever happened, and a failure is passed on after that.
    QCoro::Task<void> tearDown(int generation, std::function<QCoro::Task<void>()> steps,
                               bool navigate, std::function<void()> end);
    // Signs the account out and clears the session, only while `generation` is the newest.
    QCoro::Task<void> signOutOfFirebaseAndClear(int generation);

    AuthSessionHooks hooks_;
    std::unique_ptr<TenantResolverService> tenantResolver_;
    std::unique_ptr<TenantRegistrationService> registration_;

    std::optional<AppUser> currentUser_;
    bool isLoading_ = false;
    bool pendingEmailVerification_ = false;
    std::optional<QString> pendingEmail_;
    int sessionGeneration_ = 0;
};

} // namespace features::auth
