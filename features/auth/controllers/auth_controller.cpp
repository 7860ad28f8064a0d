/*
 * Runs the signed-in session from cold start through sign-in, sign-out, remote revocation and
 * account deletion. Sign-in, teardown and deletion take a generation number from beginTransition,
 * and after a wait the code asks isCurrent before it touches the session, so an overtaken run
 * leaves the newer one alone. Both cold start and sign-in pass through restoreSessionGate, which
 * finds the tenant, loads the user and publishes it. The ways out share tearDown, which runs their
 * own steps, shows the sign-in screen and clears the session. Work outside this class is reached
 * through hooks that may be unset.
 */
#include "features/auth/controllers/auth_controller.h"
#include "features/features_namespace.h"

#include "cloud/back_end_exception.h"
#include "core/firebase/company_context.h"
#include "core/firebase/firebase_bootstrap.h"
#include "core/services/organization_settings_persistence_service.h"
#include "core/startup/app_repository_registry.h"
#include "core/stores/app_settings.h"
#include "core/utils/app_clock.h"
#include "core/utils/caught.h"
#include "core/utils/error_description.h"
#include "core/utils/timeout_exception.h"
#include "core/utils/ui_yield.h"
#include "features/auth/auth_errors.h"
#include "features/auth/domain/auth_constants.h"
#include "features/auth/controllers/auth_gate_status_reporter.h"
#include "features/auth/repositories/account_repositories.h"
#include "features/auth/repositories/global_user_repository.h"
#include "features/auth/repositories/user_repository.h"
#include "features/auth/services/account_deletion_service.h"
#include "features/auth/services/auth_service.h"
#include "features/auth/services/restore_credentials_service.h"
#include "features/auth/services/tenant_registration_service.h"
#include "features/auth/services/tenant_resolver_service.h"
#include "features/auth/domain/app_user_resolver.h"

#include <QDebug>
#include <QScopeGuard>
#include "core/startup/hook_audit.h"

namespace features::auth {

namespace {

std::unique_ptr<AuthController> &slot()
{
    static std::unique_ptr<AuthController> controller;
    return controller;
}

// A hook added to AuthSessionHooks needs a line here too, or the sheet does not name it. Running
// the lambda creates the controller if there is none yet.
const core::HookAudit::Registration authSessionHooksAudit("AuthSessionHooks", [](core::HookAudit::Sheet &sheet) {
    const AuthSessionHooks &hooks = AuthController::instance().hooks();
    sheet.coversStruct<AuthSessionHooks>();
    sheet.hook("registerRevocationCallback", hooks.registerRevocationCallback);
    sheet.hook("prefetchDeviceContext", hooks.prefetchDeviceContext);
    sheet.hook("beginVoluntarySignOut", hooks.beginVoluntarySignOut);
    sheet.hook("endVoluntarySignOut", hooks.endVoluntarySignOut);
    sheet.hook("endRemoteRevocation", hooks.endRemoteRevocation);
    sheet.hook("releaseSession", hooks.releaseSession);
    sheet.hook("claimSession", hooks.claimSession);
    sheet.hook("clearRevocationNotice", hooks.clearRevocationNotice);
    sheet.hook("deletePushTokenIfNeeded", hooks.deletePushTokenIfNeeded);
    sheet.hook("resetPushController", hooks.resetPushController);
    sheet.hook("stopNotificationInbox", hooks.stopNotificationInbox);
    sheet.hook("resetListControllers", hooks.resetListControllers);
    sheet.hook("stopTemplateWatch", hooks.stopTemplateWatch);
    sheet.hook("clearTenantCaches", hooks.clearTenantCaches);
    sheet.hook("resetPostGateWork", hooks.resetPostGateWork);
    sheet.hook("scheduleFreshSignIn", hooks.scheduleFreshSignIn);
    sheet.hook("scheduleColdStartRestore", hooks.scheduleColdStartRestore);
    sheet.hook("forgetConnectivityVerification", hooks.forgetConnectivityVerification);
    sheet.hook("navigator", hooks.navigator);
    sheet.hook("resetToDefaultTab", hooks.resetToDefaultTab);
    sheet.hook("releaseInputFocus", hooks.releaseInputFocus);
    sheet.hook("showSignIn", hooks.showSignIn);
    sheet.hook("showHome", hooks.showHome);
});

void report(const char *key)
{
    AuthGateStatusReporter::report(QString::fromLatin1(key));
}

// Calling an empty std::function throws, so an unset hook is skipped and the flows below work with
// only some hooks in place.
template <class Hook, class... Args>
void call(const Hook &hook, Args &&...args)
{
    if (hook)
        hook(std::forward<Args>(args)...);
}

// The arguments are taken by value because a coroutine may outlive the caller's temporaries. The
// hook is only referenced and has to live until the wait is over; the callers pass members of
// hooks_.
template <class Hook, class... Args>
QCoro::Task<void> await(const Hook &hook, Args... args)
{
    if (hook)
        co_await hook(std::move(args)...);
}

// How a failure of the tenant or user read ends the session-restore gate.
enum class GateFailure { none, noTenant, inactive, firebase, other };

} // namespace

AuthController &AuthController::instance()
{
    auto &controller = slot();
    if (!controller)
        controller.reset(new AuthController());
    return *controller;
}

void AuthController::resetForTesting()
{
    slot().reset();
}

AuthController::AuthController() = default;

AuthController::~AuthController() = default;

// Replaces the whole set. A hook left out of the new set counts as unset, even if it was set
// before.
void AuthController::setHooks(AuthSessionHooks hooks)
{
    hooks_ = std::move(hooks);
}

UserRepository &AuthController::userRepository()
{
    return AppRepositoryRegistry::userRepository();
}

GlobalUserRepository &AuthController::globalUsers()
{
    return AccountRepositories::globalUsers();
}

TenantResolverService &AuthController::tenantResolver()
{
    if (!tenantResolver_)
        tenantResolver_ = std::make_unique<TenantResolverService>();
    return *tenantResolver_;
}

TenantRegistrationService &AuthController::registration()
{
    if (!registration_)
        registration_ = std::make_unique<TenantRegistrationService>();
    return *registration_;
}

void AuthController::setLoading(bool loading)
{
    // A repeated value sends no signal, which lets tearDown drop the flag both in its body and in
    // its guard. The new value is stored before the signal, so a listener reads the right one.
    if (isLoading_ == loading)
        return;
    isLoading_ = loading;
    Q_EMIT isLoadingChanged();
}

void AuthController::setPending(bool pending, std::optional<QString> email)
{
    // Compared before the members are overwritten. A new address alone also counts as a change,
    // even when the pending flag stays the same.
    const bool changed = pendingEmailVerification_ != pending || pendingEmail_ != email;
    pendingEmailVerification_ = pending;
    pendingEmail_ = std::move(email);
    if (changed)
        Q_EMIT pendingEmailVerificationChanged();
}

void AuthController::publishUser(std::optional<AppUser> user)
{
    // The manager setting is written before the signal, so a listener of currentUserChanged finds
    // it up to date. Without a user it becomes false.
    const bool changed = currentUser_ != user;
    currentUser_ = std::move(user);
    AppSettings::instance().setIsManager(currentUser_ && currentUser_->isManager());
    if (changed)
        Q_EMIT currentUserChanged();
}

void AuthController::registerRevocationCallback()
{
    // The callback captures this controller, so it must not be called after the controller is
    // gone.
    call(hooks_.registerRevocationCallback, [this]() { return signOutFromRemoteSessionRevocation(); });
}

QCoro::Task<void> AuthController::initialize()
{
    if (!FirebaseBootstrap::isInitialized())
        co_return;
    registerRevocationCallback();
    call(hooks_.prefetchDeviceContext);
    // Only reads the current generation and starts none. A sign-in that begins during the restore
    // therefore makes this number stale, and the restore steps back.
    const int generation = sessionGeneration_;
    // The restore's own failures (a reload over its 10 seconds among them) are carried out as a
    // value, so that only the 20-second limit itself reads as the time-out below.
    struct Outcome {
        std::exception_ptr failure;
    };
    // The lambda captures nothing and gets its values as parameters, which are kept in the
    // coroutine's own frame. After a time-out the restore runs on while initialize has ended, and
    // captures would by then be gone together with the lambda.
    const auto restore = [](AuthController *self, int generation) -> QCoro::Task<Outcome> {
        Outcome outcome;
        try {
            co_await self->initializeColdStartSession(generation);
        } catch (...) {
            outcome.failure = std::current_exception();
        }
        co_return outcome;
    };
    bool timedOut = false;
    std::exception_ptr failure;
    try {
        const Outcome outcome = co_await AppClock::instance().withTimeout(
            restore(this, generation), std::chrono::milliseconds(AuthConstants::kColdStartLimitMs));
        failure = outcome.failure;
    } catch (const TimeoutException &) {
        timedOut = true;
    }
    // Handled after the catch block because co_await is not allowed inside a handler. The flag
    // carries the result out.
    if (timedOut) {
        qDebug().noquote() << "Auth cold start timed out; clearing session.";
        // The restore runs on; a transition of its own keeps it from publishing a user, signing
        // out or clearing behind the sign-in screen when it finishes late.
        beginTransition();
        co_await clearSession();
        co_return;
    }
    // An error of the restore itself reaches the caller unchanged, without the clearing done for a
    // time-out.
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<void> AuthController::initializeColdStartSession(int generation)
{
    AuthService &auth = AuthService::instance();
    report(AuthConstants::kGateCheckingSession);
    bool restoredByCredential = false;
    if (!auth.currentFirebaseUser()) {
        const bool restored = co_await RestoreCredentialsService::instance().tryRestoreSignIn();
        // Both are needed: a restore that reports success but leaves no signed-in account is
        // treated like a failed one.
        if (!restored || !auth.currentFirebaseUser()) {
            co_await clearSessionIfCurrent(generation);
            co_return;
        }
        // Remembered for the end of the restore, where a session gained this way is scheduled as a
        // fresh sign-in and not as a cold-start restore.
        restoredByCredential = true;
    }

    report(AuthConstants::kGateVerifyingSession);
    co_await auth.reloadCurrentUser();
    // Every step below acts on the session; a restore that was given up or overtaken while it
    // waited leaves it to the transition that took over.
    if (!isCurrent(generation))
        co_return;
    // Read again after the reload, since the account seen before the wait may have changed or
    // gone.
    const std::optional<cloud::AuthUser> account = auth.currentFirebaseUser();
    if (!account || account->uid.isEmpty()) {
        co_await clearSession();
        co_return;
    }
    // A sign-up on this computer that was cut off before its firm was written ends here.
    co_await registration().finishInterruptedRegistration(*account);
    if (!isCurrent(generation))
        co_return;

    report(AuthConstants::kGateCheckingEmailVerification);
    const bool blockedForVerification = co_await shouldBlockForEmailVerification(account->uid);
    if (!isCurrent(generation))
        co_return;
    // The session is cleared but the Firebase account stays signed in, so
    // finalizeSessionAfterEmailVerification can go on with it without a password.
    if (blockedForVerification) {
        setPending(true, account->email);
        co_await clearSession();
        co_return;
    }
    setPending(false, std::nullopt);

    // These three are dropped because restoreSessionGate has already done its sign-out and
    // clearing before it throws them. Other errors pass through to initialize.
    try {
        co_await restoreSessionGate(account->uid, account->email, generation);
    } catch (const AuthUserInactiveException &) {
        co_return;
    } catch (const AuthFirestorePermissionDeniedException &) {
        co_return;
    } catch (const AuthFirestoreUnavailableException &) {
        co_return;
    }

    // The gate can return without an exception and without a user, for example when no tenant is
    // found, so its return alone does not prove a session.
    if (currentUser_ && isCurrent(generation)) {
        if (!account->email.isEmpty())
            co_await RestoreCredentialsService::instance().ensureRestoreCredentialSynced(account->uid, currentUser_->name(),
                                                                                       account->email);
        if (restoredByCredential)
            call(hooks_.scheduleFreshSignIn, account->uid);
        else
            call(hooks_.scheduleColdStartRestore, account->uid);
    }
}

QCoro::Task<bool> AuthController::shouldBlockForEmailVerification(QString uid)
{
    // A verified account is let through without reading its record.
    if (AuthService::instance().isCurrentUserEmailVerified())
        co_return false;
    const std::optional<GlobalUser> record = co_await globalUsers().getByAuthUid(uid);
    // An unverified account is held only if its record exists and asks for verification. With no
    // record it passes, and the gate decides later.
    co_return record && record->emailVerificationRequired();
}

QCoro::Task<void> AuthController::signOutOfFirebaseAndClear(int generation)
{
    if (!isCurrent(generation)) {
        // The account signed in now, and the session on screen, belong to the newer transition.
        qDebug().noquote() << "Session gate failed after a newer transition began; leaving its session alone.";
        co_return;
    }
    // The sign-out is a wait too, so the clearing after it checks the generation once more.
    co_await AuthService::instance().signOut();
    co_await clearSessionIfCurrent(generation);
}

QCoro::Task<void> AuthController::restoreSessionGate(QString uid, QString email, int generation)
{
    // The user is looked up by address, so a blank one can match nobody. The method returns
    // without throwing, and callers notice by the empty currentUser_.
    if (email.trimmed().isEmpty()) {
        co_await clearSessionIfCurrent(generation);
        co_return;
    }

    // Failures are noted as values first, because the sign-out that follows has to be awaited and
    // that cannot be done inside a catch block.
    GateFailure failure = GateFailure::none;
    std::exception_ptr error;
    QString code;
    try {
        co_await tenantResolver().resolveForAuthenticatedUser(uid, email);
    } catch (const TenantResolutionException &) {
        failure = GateFailure::noTenant;
    } catch (const UserInactiveException &) {
        failure = GateFailure::inactive;
    } catch (const cloud::BackEndException &e) {
        failure = GateFailure::firebase;
        code = e.code();
        error = std::current_exception();
    }

    if (failure == GateFailure::none && !isCurrent(generation)) {
        // A newer transition (a teardown, a time-out, a later sign-in) took over while the tenant
        // was looked up. The tenant this late lookup selected is nobody's: drop it unless the
        // newer transition signed somebody in.
        if (!currentUser_)
            co_await CompanyContext::instance().clear();
        co_return;
    }

    std::optional<AppUser> user;
    if (failure == GateFailure::none) {
        report(AuthConstants::kGateLoadingUserProfile);
        try {
            const QList<AppUser> users = co_await userRepository().getUsers();
            // A firm whose user list lacks this address ends like a missing tenant: the account is
            // signed out and no exception is thrown.
            user = resolveAppUserByEmail(users, email);
            if (!user)
                failure = GateFailure::noTenant;
        } catch (const cloud::BackEndException &e) {
            failure = GateFailure::firebase;
            code = e.code();
            error = std::current_exception();
        }
    }

    // Cleanup comes before the throw, so a caller that catches the error finds it done. An
    // unavailable back end, for example, signs out and then throws
    // AuthFirestoreUnavailableException, which cold start drops and signIn passes on. The throw
    // happens even if a newer transition made the cleanup step aside.
    switch (failure) {
    case GateFailure::none:
        // A newer transition (a teardown, a later sign-in) has the last word.
        if (isCurrent(generation))
            publishUser(user);
        co_return;
    case GateFailure::noTenant:
        co_await signOutOfFirebaseAndClear(generation);
        co_return;
    case GateFailure::inactive:
        co_await signOutOfFirebaseAndClear(generation);
        throw AuthUserInactiveException();
    case GateFailure::firebase:
        co_await signOutOfFirebaseAndClear(generation);
        if (code == QLatin1String(cloud::codes::kUnavailable))
            throw AuthFirestoreUnavailableException();
        if (code == QLatin1String(cloud::codes::kPermissionDenied))
            throw AuthFirestorePermissionDeniedException();
        // A code without an exception type of its own keeps its original error.
        std::rethrow_exception(error);
    case GateFailure::other:
        break;
    }
}

QCoro::Task<void> AuthController::finishSignIn(QString uid)
{
    const std::optional<cloud::AuthUser> account = AuthService::instance().currentFirebaseUser();
    const QString email = account ? account->email : QString();
    // Needs a published user, as currentUser_ is dereferenced without a test. Both callers check
    // it directly before the call.
    co_await RestoreCredentialsService::instance().ensureRestoreCredentialSynced(uid, currentUser_->name(), email);
    call(hooks_.scheduleFreshSignIn, uid);
    call(hooks_.clearRevocationNotice);
    call(hooks_.resetToDefaultTab);
}

QCoro::Task<void> AuthController::signIn(QString email, QString password)
{
    if (!FirebaseBootstrap::isInitialized())
        co_return;
    // Taken before the first wait, so a cold start still running becomes stale at once and cannot
    // publish its user over this sign-in.
    const int generation = beginTransition();
    setLoading(true);
    // The flag has to drop on the exceptions below as well as on success, so a guard does it and
    // not the last line.
    const auto done = qScopeGuard([this] { setLoading(false); });
    registerRevocationCallback();
    call(hooks_.releaseInputFocus);
    AuthService &auth = AuthService::instance();
    co_await auth.signInWithEmailAndPassword(email, password);
    co_await auth.reloadCurrentUser();
    const std::optional<cloud::AuthUser> account = auth.currentFirebaseUser();
    // A sign-up on this computer that was cut off before its firm was written ends here,
    // held at verification like any new firm.
    if (account && !account->uid.isEmpty())
        co_await registration().finishInterruptedRegistration(*account);
    bool mustVerify = false;
    if (account && !account->uid.isEmpty())
        mustVerify = co_await shouldBlockForEmailVerification(account->uid);
    // The pending state is set before the throw, so the screen has the address to show. The
    // Firebase sign-in is kept for the later finalize step.
    if (mustVerify) {
        setPending(true, account->email);
        co_await clearSessionIfCurrent(generation);
        throw AuthEmailNotVerifiedException();
    }
    setPending(false, std::nullopt);
    if (!account || account->uid.isEmpty())
        throw AuthUserNotRegisteredException();
    // The account's own address is the identity; the typed one only ever chose the account.
    co_await restoreSessionGate(account->uid, account->email, generation);
    // The gate returns quietly for a blank address or a missing tenant. Here that silence becomes
    // an error the sign-in form can show.
    if (!currentUser_)
        throw AuthUserNotRegisteredException();
    co_await finishSignIn(account->uid);
}

QCoro::Task<void> AuthController::finalizeSessionAfterEmailVerification()
{
    if (!FirebaseBootstrap::isInitialized())
        co_return;
    const int generation = beginTransition();
    setLoading(true);
    const auto done = qScopeGuard([this] { setLoading(false); });
    AuthService &auth = AuthService::instance();
    co_await auth.reloadCurrentUser();
    const std::optional<cloud::AuthUser> account = auth.currentFirebaseUser();
    bool mustVerify = false;
    if (account && !account->uid.isEmpty())
        mustVerify = co_await shouldBlockForEmailVerification(account->uid);
    // Throws without clearing anything, so the pending state stays and the user can try again
    // after opening the mail.
    if (mustVerify)
        throw AuthEmailNotVerifiedException();
    if (!account || account->uid.isEmpty() || account->email.trimmed().isEmpty())
        throw AuthUserNotRegisteredException();
    co_await restoreSessionGate(account->uid, account->email, generation);
    if (!currentUser_)
        throw AuthUserNotRegisteredException();
    // Dropped only once a user is published, unlike in signIn, so a failure in the gate leaves the
    // pending state as it was.
    setPending(false, std::nullopt);
    co_await finishSignIn(account->uid);
}

// Ends the local session only: sync, listeners, caches, user and tenant. It does not call
// AuthService::signOut; callers that want the account signed out do that themselves.
QCoro::Task<void> AuthController::clearSession()
{
    AppRepositoryRegistry::organizationSettings().stopRemoteSync();
    call(hooks_.resetPostGateWork);
    call(hooks_.resetPushController);
    call(hooks_.stopNotificationInbox);
    call(hooks_.forgetConnectivityVerification);
    co_await await(hooks_.resetListControllers);
    call(hooks_.stopTemplateWatch);
    call(hooks_.clearTenantCaches);
    // Published after the hooks have stopped the work that belongs to the session, and before the
    // tenant is cleared.
    publishUser(std::nullopt);
    co_await CompanyContext::instance().clear();
}

QCoro::Task<void> AuthController::clearSessionIfCurrent(int generation)
{
    if (isCurrent(generation))
        co_await clearSession();
}

QCoro::Task<void> AuthController::navigateToLogin()
{
    for (int attempt = 1; attempt <= AuthConstants::kNavigatorLookupAttempts; ++attempt) {
        // The navigator may not be there yet, so the lookup is repeated with a yield to the UI in
        // between. With a limit of 3 it is asked at most three times, then the method returns
        // without showing the screen.
        if (AppNavigator *navigator = hooks_.navigator ? hooks_.navigator() : nullptr) {
            call(hooks_.showSignIn, navigator);
            co_return;
        }
        co_await yieldToUi();
    }
}

QCoro::Task<void> AuthController::voluntarySignOut(bool recordLogoutEvent)
{
    const int generation = beginTransition();
    setLoading(true);
    // Paired with endVoluntarySignOut, which is handed to tearDown below so that it also runs when
    // a step fails.
    call(hooks_.beginVoluntarySignOut);
    // Steps and task are named before they are awaited: temporaries of a co_await expression
    // are not destroyed reliably by this compiler.
    std::function<QCoro::Task<void>()> steps = [this, generation, recordLogoutEvent]() -> QCoro::Task<void> {
        // The seat and the push token are given up while the account is still signed in; the
        // sign-out follows further down.
        co_await await(hooks_.releaseSession, recordLogoutEvent);
        co_await await(hooks_.deletePushTokenIfNeeded);
        call(hooks_.stopNotificationInbox);
        co_await await(hooks_.resetListControllers);
        co_await RestoreCredentialsService::instance().clearRestoreCredential();
        // A sign-in that began meanwhile owns the account now.
        if (isCurrent(generation))
            co_await AuthService::instance().signOut();
        setPending(false, std::nullopt);
        call(hooks_.clearRevocationNotice);
    };
    QCoro::Task<void> teardown =
        tearDown(generation, std::move(steps), FirebaseBootstrap::isInitialized(), hooks_.endVoluntarySignOut);
    // Errors from the steps pass through this wait to the caller of signOut.
    co_await std::move(teardown);
}

QCoro::Task<void> AuthController::tearDown(int generation, std::function<QCoro::Task<void>()> steps,
                                           bool navigate, std::function<void()> end)
{
    // On every way out, a failed step included: the busy flag drops and `end` runs.
    const auto ended = qScopeGuard([this, end = std::move(end)] {
        setLoading(false);
        call(end);
    });
    // The closure is a parameter of this coroutine and so lives until it ends. The steps read
    // their captures from it after each suspension and would otherwise read freed memory.
    QCoro::Task<void> running = steps();
    co_await std::move(running);
    setLoading(false);
    // Reached only if the steps succeeded. The sign-in screen comes up before the user is cleared,
    // so the screens of the session are left first. A failed step skips both and leaves user and
    // tenant in place.
    if (navigate)
        co_await navigateToLogin();
    co_await clearSessionIfCurrent(generation);
    call(hooks_.resetToDefaultTab);
}

QCoro::Task<void> AuthController::signOut()
{
    co_await voluntarySignOut(true);
}

QCoro::Task<void> AuthController::signOutFromPendingEmailVerification()
{
    // False goes on to releaseSession, so no logout event is asked for, unlike in signOut.
    co_await voluntarySignOut(false);
}

// Started by the callback given to registerRevocationCallback, not by the user. It asks for no
// logout event and calls no begin hook, but it still ends with endRemoteRevocation.
QCoro::Task<void> AuthController::signOutFromRemoteSessionRevocation()
{
    const int generation = beginTransition();
    setLoading(true);
    std::function<QCoro::Task<void>()> steps = [this, generation]() -> QCoro::Task<void> {
        co_await await(hooks_.releaseSession, false);
        co_await await(hooks_.deletePushTokenIfNeeded);
        co_await await(hooks_.resetListControllers);
        co_await RestoreCredentialsService::instance().clearRestoreCredential();
        if (isCurrent(generation))
            co_await AuthService::instance().signOut();
        // The revocation notice stays for the sign-in screen's banner.
        setPending(false, std::nullopt);
    };
    QCoro::Task<void> teardown = tearDown(generation, std::move(steps), true, hooks_.endRemoteRevocation);
    co_await std::move(teardown);
}

QCoro::Task<AccountDeletionScope> AuthController::deleteAccount(QString email, QString password)
{
    if (!FirebaseBootstrap::isInitialized())
        throw AccountDeletionUnavailableException();
    const int generation = beginTransition();
    setLoading(true);
    // The password is proven before anything of the session is given up: a wrong one leaves the
    // seat, its listener and the signed-in state exactly as they were.
    const Caught<void> proven = co_await caught(AccountDeletionService::instance().reauthenticate(email, password));
    if (proven.error) {
        setLoading(false);
        std::rethrow_exception(proven.error);
    }
    // The uid is read before the steps run, because the failure branch needs it to claim the seat
    // again.
    const std::optional<cloud::AuthUser> account = AuthService::instance().currentFirebaseUser();
    const QString uid = account ? account->uid : QString();
    call(hooks_.beginVoluntarySignOut);
    AccountDeletionScope scope = AccountDeletionScope::personal;
    // The scope is captured by reference. That holds because this coroutine waits for the
    // teardown, so the variable outlives the steps.
    std::function<QCoro::Task<void>()> steps = [this, &scope, generation, uid]() -> QCoro::Task<void> {
        co_await await(hooks_.releaseSession, true);
        co_await await(hooks_.deletePushTokenIfNeeded);
        // Caught as a value, since taking the seat back has to be awaited and a catch block cannot
        // do that.
        const Caught<AccountDeletionScope> deleted = co_await caught(AccountDeletionService::instance().callDeleteFunction());
        if (deleted.error) {
            // The account is still there and still signed in: it takes its seat back before
            // the failure is reported.
            if (!uid.isEmpty() && hooks_.claimSession) {
                // A failed claim is only logged, so it cannot hide the deletion error, which is
                // the one the caller has to see.
                const Caught<void> reclaimed = co_await caught(hooks_.claimSession(uid));
                if (reclaimed.error)
                    qDebug().noquote() << QStringLiteral("Account deletion failed and the session could not be claimed again: ")
                            + core::describeError(reclaimed.error);
            }
            // Leaves through the guard in tearDown: the busy flag drops and the end hook runs, but
            // there is no navigation and no clearing, so the user stays on the current screen.
            std::rethrow_exception(deleted.error);
        }
        scope = *deleted.value;
        // Local credentials go only after the back end has confirmed the deletion; before that,
        // the account may still need them.
        co_await RestoreCredentialsService::instance().clearRestoreCredential();
        co_await await(hooks_.resetListControllers);
        // The account is gone: its sign-in and the refresh token kept for the next start go too.
        if (isCurrent(generation))
            co_await AuthService::instance().signOut();
        setPending(false, std::nullopt);
        call(hooks_.clearRevocationNotice);
    };
    QCoro::Task<void> teardown = tearDown(generation, std::move(steps), true, hooks_.endVoluntarySignOut);
    co_await std::move(teardown);
    // Reached only when the deletion succeeded, so the value is the one from the back end and not
    // the initial personal.
    co_return scope;
}

} // namespace features::auth
