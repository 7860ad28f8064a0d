/*
 * Runs the work that follows start-up or sign-in as one background sequence: session claim or
 * validation, inbox, organization settings, version checks, exchange rates and network. Callers
 * store the work with one of the schedule methods and then call `startScheduled`; at most one run
 * is active per controller. Each run carries a ticket of epoch and generation, and each step
 * compares it with the controller's values before starting, so a reset stops the sequence at the
 * next step without cancelling the one under way. The steps themselves are replaceable functions,
 * and a missing one is passed over.
 */
#include "features/auth/controllers/auth_post_gate_controller.h"
#include "features/features_namespace.h"

#include "core/utils/detached_task.h"
#include "core/utils/error_description.h"
#include "core/utils/ui_yield.h"
#include "core/utils/while_alive.h"
#include "features/auth/controllers/auth_controller.h"
#include "features/auth/domain/user_edit_policy.h"

#include <QDebug>

#include <exception>
#include <utility>
#include "core/startup/hook_audit.h"

namespace features::auth {

namespace {

// Gives each constructed controller its own number. If the first has epoch 1 and a test reset
// assigns one with epoch 2, a ticket holding 1 no longer matches, even where both generations are
// equal.
quint64 nextEpoch()
{
    static quint64 epoch = 0;
    return ++epoch;
}

bool isSignedIn()
{
    return AuthController::instance().isSignedIn();
}

// The steps are read when the audit calls this function, not at registration, so it sees those
// installed by then. A hook added to the struct needs its own line here to be listed by name.
const core::HookAudit::Registration postGateStepsAudit("AuthPostGateSteps", [](core::HookAudit::Sheet &sheet) {
    const AuthPostGateSteps &steps = AuthPostGateController::instance().steps();
    sheet.coversStruct<AuthPostGateSteps>();
    sheet.hook("claimSession", steps.claimSession);
    sheet.hook("validateSession", steps.validateSession);
    sheet.hook("signOutFromRemoteRevocation", steps.signOutFromRemoteRevocation);
    sheet.hook("isDesktopInboxSupported", steps.isDesktopInboxSupported);
    sheet.hook("startNotificationInbox", steps.startNotificationInbox);
    sheet.hook("loadOrganizationSettings", steps.loadOrganizationSettings);
    sheet.hook("syncMinRequiredVersion", steps.syncMinRequiredVersion);
    sheet.hook("shouldBlockUser", steps.shouldBlockUser);
    sheet.hook("optionalUpdateRecommendedVersion", steps.optionalUpdateRecommendedVersion);
    sheet.hook("showUpdateRequired", steps.showUpdateRequired);
    sheet.hook("showUpdateAvailable", steps.showUpdateAvailable);
    sheet.hook("refreshExchangeRates", steps.refreshExchangeRates);
    sheet.hook("checkNetwork", steps.checkNetwork);
});

} // namespace

AuthPostGateController &AuthPostGateController::instance()
{
    // Never deleted, so a suspended run that resumes late still has a valid `this`.
    static AuthPostGateController *controller = new AuthPostGateController;
    return *controller;
}

void AuthPostGateController::resetForTesting()
{
    // A run still in flight keeps its ticket of the replaced controller and so stops at its next
    // check without touching the fresh state.
    instance() = AuthPostGateController();
}

AuthPostGateController::AuthPostGateController()
    : epoch_(nextEpoch())
{
}

void AuthPostGateController::setSteps(AuthPostGateSteps steps)
{
    steps_ = std::move(steps);
}

void AuthPostGateController::schedule(AuthPostGateWork work)
{
    // Work that has not started yet is replaced, not queued. Forgetting the completed user lets
    // the same person's work run again after a new sign-in.
    pendingWork_ = std::move(work);
    lastCompletedUid_.reset();
}

void AuthPostGateController::scheduleGuestBoot(bool refreshExchangeRates)
{
    // With no uid set, `runWork` skips all the session steps and goes straight to rates and
    // network.
    AuthPostGateWork work;
    work.refreshExchangeRates = refreshExchangeRates;
    schedule(std::move(work));
}

void AuthPostGateController::scheduleColdStartRestore(const QString &uid)
{
    // Validation can answer false, which ends the run in a remote-revocation sign-out.
    schedule({uid, AuthSessionBootstrapMode::validate, true, true, true, true});
}

void AuthPostGateController::scheduleFreshSignIn(const QString &uid)
{
    // Claiming gives no answer to act on; unless it throws, the run goes on to the next step.
    schedule({uid, AuthSessionBootstrapMode::claim, true, true, true, true});
}

void AuthPostGateController::startScheduled()
{
    DetachedTask::start(runScheduled());
}

void AuthPostGateController::reset()
{
    // Outdates the ticket of a run in flight. `isRunning_` stays set until that run unwinds, so
    // work scheduled meanwhile waits and is started by the ending run.
    ++generation_;
    pendingWork_.reset();
    lastCompletedUid_.reset();
}

bool AuthPostGateController::isCurrent(const RunTicket &ticket) const
{
    return ticket.epoch == epoch_ && ticket.generation == generation_;
}

bool AuthPostGateController::canContinue(const RunTicket &ticket) const
{
    return isCurrent(ticket) && isSignedIn();
}

QCoro::Task<void> AuthPostGateController::loadDeferredOrganizationSettings()
{
    if (!isSignedIn() || !steps_.loadOrganizationSettings)
        co_return;
    // The local copy keeps the function and its captures alive across the wait, even if `setSteps`
    // replaces the original.
    const auto step = steps_.loadOrganizationSettings;
    QCoro::Task<void> load = step();
    co_await std::move(load);
}

namespace {

bool isOwnerGone(const std::exception_ptr &failure)
{
    try {
        // Rethrowing is how the type behind an exception pointer is tested.
        std::rethrow_exception(failure);
    } catch (const OwnerGone &) {
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

QCoro::Task<void> AuthPostGateController::runScheduled()
{
    // When a run is active the pending work stays in place; the end of that run picks it up.
    if (!pendingWork_ || isRunning_)
        co_return;
    // `schedule` forgets the completed uid, so this matches when a run finishes after the
    // scheduling: "a" is running, "a" is scheduled again, the first run records "a" as completed,
    // and the second is dropped here.
    if (pendingWork_->uid && !pendingWork_->uid->isEmpty() && pendingWork_->uid == lastCompletedUid_) {
        // The same user's work already ran to its end.
        pendingWork_.reset();
        co_return;
    }
    // Taken out before the first wait, so that work scheduled during the run has the slot to
    // itself.
    AuthPostGateWork work = std::move(*pendingWork_);
    pendingWork_.reset();
    isRunning_ = true;
    const RunTicket run = ticket();

    // The failure is held back so that the running flag drops and waiting work starts before it is
    // decided whether anyone hears of it.
    std::exception_ptr failure;
    try {
        QCoro::Task<void> task = runWork(std::move(work), run);
        co_await std::move(task);
    } catch (...) {
        failure = std::current_exception();
    }

    const bool tornDown = !isCurrent(run);
    // Only the epoch counts here. After `reset` the flag is still this run's to lower, but after a
    // controller replacement it belongs to the new controller.
    if (run.epoch == epoch_) {
        isRunning_ = false;
        if (pendingWork_)
            startScheduled();
    }
    // A step whose owner was dropped under it (a controller reset with its session) has nothing
    // left to say either.
    if (failure && isOwnerGone(failure))
        co_return;
    if (failure && tornDown) {
        // The session this work belonged to ended while a step was under way (a sign-out clears
        // the tenant under the step's feet); what it ran into concerns nobody any more.
        qDebug().noquote() << "Post-sign-in work ended with its session: " + describeError(failure);
        co_return;
    }
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<void> AuthPostGateController::runWork(AuthPostGateWork work, RunTicket run)
{
    co_await yieldToUi();
    if (!isCurrent(run))
        co_return;
    if (!work.uid || work.uid->isEmpty()) {
        QCoro::Task<void> guest = runConnectivityWork(work, run);
        co_await std::move(guest);
        co_return;
    }
    const QString uid = *work.uid;
    QCoro::Task<void> authenticated = runAuthenticatedWork(std::move(work), run);
    co_await std::move(authenticated);
    // Early returns, such as a blocked version, also count as completed while the ticket is
    // current; an exception skips this line, so the user is not recorded.
    if (isCurrent(run))
        lastCompletedUid_ = uid;
}

QCoro::Task<void> AuthPostGateController::runAuthenticatedWork(AuthPostGateWork work, RunTicket run)
{
    if (!isSignedIn())
        co_return;
    const QString uid = *work.uid;

    if (work.sessionMode == AuthSessionBootstrapMode::claim) {
        const auto claim = steps_.claimSession;
        // The coroutine reads its captures from this function object, which `runDeferredStep`
        // holds as a parameter until the step has finished.
        std::function<QCoro::Task<void>()> action = [claim, uid]() -> QCoro::Task<void> {
            if (!claim)
                co_return;
            QCoro::Task<void> task = claim(uid);
            co_await std::move(task);
        };
        QCoro::Task<bool> step = runDeferredStep(std::move(action), run);
        const bool ran = co_await std::move(step);
        if (!ran)
            co_return;
    } else if (work.sessionMode == AuthSessionBootstrapMode::validate) {
        const auto validate = steps_.validateSession;
        std::function<QCoro::Task<bool>()> action = [validate, uid]() -> QCoro::Task<bool> {
            // Without a validation hook the session counts as valid.
            if (!validate)
                co_return true;
            QCoro::Task<bool> task = validate(uid);
            const bool answer = co_await std::move(task);
            co_return answer;
        };
        QCoro::Task<std::optional<bool>> step = runDeferredValueStep<bool>(std::move(action), run);
        const std::optional<bool> valid = co_await std::move(step);
        // Empty means the run was outdated before validation started, which is no verdict on the
        // session; only an actual false leads to the sign-out.
        if (!valid)
            co_return;
        if (!*valid) {
            // Another device holds the session, or it was revoked: sign out and stop here.
            if (steps_.signOutFromRemoteRevocation) {
                QCoro::Task<bool> signOut = runDeferredStep(steps_.signOutFromRemoteRevocation, run);
                co_await std::move(signOut);
            }
            co_return;
        }
    }
    // A finished step only proves that it was started in time. The session may have ended while it
    // ran, so the ticket and the signed-in state are checked again.
    if (!canContinue(run))
        co_return;

    if (steps_.isDesktopInboxSupported && steps_.isDesktopInboxSupported() && steps_.startNotificationInbox) {
        QCoro::Task<bool> inbox = runDeferredStep(steps_.startNotificationInbox, run);
        co_await std::move(inbox);
    }

    if (work.loadOrganizationSettings) {
        std::function<QCoro::Task<void>()> action = [this]() { return loadDeferredOrganizationSettings(); };
        QCoro::Task<bool> load = runDeferredStep(std::move(action), run);
        co_await std::move(load);
    }
    if (!canContinue(run))
        co_return;

    if (work.syncMinRequiredVersion && steps_.syncMinRequiredVersion) {
        const auto sync = steps_.syncMinRequiredVersion;
        // Dereferencing is allowed because `canContinue` has just confirmed a user and nothing has
        // suspended since. The answer is fixed here, before the step yields.
        const bool isRoot = UserEditPolicy::isRootUser(*AuthController::instance().currentUser());
        std::function<QCoro::Task<void>()> action = [sync, isRoot]() { return sync(isRoot); };
        QCoro::Task<bool> step = runDeferredStep(std::move(action), run);
        co_await std::move(step);
    }
    if (!canContinue(run))
        co_return;

    if (work.enforceVersionGate) {
        QCoro::Task<bool> gate = runVersionGate(run);
        const bool mayContinue = co_await std::move(gate);
        if (!mayContinue)
            co_return;
    }

    QCoro::Task<void> connectivity = runConnectivityWork(std::move(work), run);
    co_await std::move(connectivity);
}

// True lets the run go on to the connectivity work; false means either a blocked version or an
// outdated run, and the caller stops in both cases.
QCoro::Task<bool> AuthPostGateController::runVersionGate(RunTicket run)
{
    bool blocked = false;
    if (steps_.shouldBlockUser) {
        QCoro::Task<std::optional<bool>> ask = runDeferredValueStep<bool>(steps_.shouldBlockUser, run);
        const std::optional<bool> answer = co_await std::move(ask);
        if (!answer)
            co_return false;
        blocked = *answer;
    }
    if (blocked) {
        // This version may not be used: the dialog is all that follows.
        if (steps_.showUpdateRequired) {
            QCoro::Task<std::optional<bool>> show = runDeferredValueStep<bool>(steps_.showUpdateRequired, run);
            co_await std::move(show);
        }
        co_return false;
    }
    if (!steps_.optionalUpdateRecommendedVersion)
        co_return true;
    // The two layers differ: an empty outer value means the run is outdated, while an empty inner
    // one means there is no version to recommend and the run continues.
    QCoro::Task<std::optional<std::optional<QString>>> ask =
        runDeferredValueStep<std::optional<QString>>(steps_.optionalUpdateRecommendedVersion, run);
    const std::optional<std::optional<QString>> recommended = co_await std::move(ask);
    if (!recommended)
        co_return false;
    if (*recommended && steps_.showUpdateAvailable) {
        const auto showAvailable = steps_.showUpdateAvailable;
        const QString version = **recommended;
        std::function<QCoro::Task<bool>()> action = [showAvailable, version]() { return showAvailable(version); };
        QCoro::Task<std::optional<bool>> show = runDeferredValueStep<bool>(std::move(action), run);
        const std::optional<bool> shown = co_await std::move(show);
        // Only whether the step ran matters; the dialog's own answer does not hold up the work.
        if (!shown)
            co_return false;
    }
    co_return true;
}

QCoro::Task<void> AuthPostGateController::runConnectivityWork(AuthPostGateWork work, RunTicket run)
{
    if (work.refreshExchangeRates && steps_.refreshExchangeRates) {
        QCoro::Task<bool> refresh = runDeferredStep(steps_.refreshExchangeRates, run);
        const bool ran = co_await std::move(refresh);
        // An outdated run ends here; a refresh that throws also keeps the network check from
        // running.
        if (!ran)
            co_return;
    }
    if (steps_.checkNetwork) {
        QCoro::Task<bool> check = runDeferredStep(steps_.checkNetwork, run);
        co_await std::move(check);
    }
}

// Returns false only when the action was not started, and passes on whatever the action throws.
// The ticket is checked on both sides of the yield because a sign-out can be handled during it.
QCoro::Task<bool> AuthPostGateController::runDeferredStep(std::function<QCoro::Task<void>()> action, RunTicket run)
{
    if (!isCurrent(run))
        co_return false;
    co_await yieldToUi();
    if (!isCurrent(run))
        co_return false;
    QCoro::Task<void> task = action();
    co_await std::move(task);
    co_await yieldToUi();
    co_return true;
}

// As `runDeferredStep`, but hands back the action's value. That value is returned even if the run
// became outdated while the action was under way, so callers must check again before relying on
// the session.
template <class T>
QCoro::Task<std::optional<T>> AuthPostGateController::runDeferredValueStep(std::function<QCoro::Task<T>()> action,
                                                                         RunTicket run)
{
    if (!isCurrent(run))
        co_return std::nullopt;
    co_await yieldToUi();
    if (!isCurrent(run))
        co_return std::nullopt;
    QCoro::Task<T> task = action();
    T result = co_await std::move(task);
    co_await yieldToUi();
    co_return std::optional<T>(std::move(result));
}

} // namespace features::auth
