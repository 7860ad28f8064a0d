#pragma once

#include "features/features_namespace.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace features::auth {

// How the post-sign-in work binds the user's single active session.
enum class AuthSessionBootstrapMode {
    none,
    validate,
    claim,
};

// One scheduled run of the post-sign-in work.
struct AuthPostGateWork {
    std::optional<QString> uid;
    AuthSessionBootstrapMode sessionMode = AuthSessionBootstrapMode::none;
    bool loadOrganizationSettings = false;
    bool syncMinRequiredVersion = false;
    bool enforceVersionGate = false;
    bool refreshExchangeRates = false;

    friend bool operator==(const AuthPostGateWork &, const AuthPostGateWork &) = default;
};

// The jobs the post-sign-in work runs, set by the application once their owners exist (the
// session controller, the settings, the version gate, the exchange rates, the network check).
// An unset entry is skipped.
struct AuthPostGateSteps {
    std::function<QCoro::Task<void>(QString uid)> claimSession;
    std::function<QCoro::Task<bool>(QString uid)> validateSession;
    std::function<QCoro::Task<void>()> signOutFromRemoteRevocation;
    std::function<bool()> isDesktopInboxSupported;
    std::function<QCoro::Task<void>()> startNotificationInbox;
    std::function<QCoro::Task<void>()> loadOrganizationSettings;
    std::function<QCoro::Task<void>(bool isRoot)> syncMinRequiredVersion;
    std::function<QCoro::Task<bool>()> shouldBlockUser;
    std::function<QCoro::Task<std::optional<QString>>()> optionalUpdateRecommendedVersion;
    // Show the dialog on the root navigator and complete when it closes; false when no
    // navigator was there to show it on.
    std::function<QCoro::Task<bool>()> showUpdateRequired;
    std::function<QCoro::Task<bool>(QString version)> showUpdateAvailable;
    std::function<QCoro::Task<void>()> refreshExchangeRates;
    std::function<QCoro::Task<void>()> checkNetwork;
};

// The slower jobs after a user became known (or known to be absent), run one at a time after
// the first screen is up and abandoned as soon as the session they belong to is torn down.
//
// Scheduling only records the item (a new one replaces the waiting one); nothing runs until a
// screen calls `startScheduled` after its first frame. Every step is wrapped in yields to the
// UI, and the generation is read around each yield, so `reset` stops a running item at its next
// step.
class AuthPostGateController {
public:
    static AuthPostGateController &instance();
    static void resetForTesting();

    void setSteps(AuthPostGateSteps steps);
    const AuthPostGateSteps &steps() const { return steps_; }

    void scheduleGuestBoot(bool refreshExchangeRates = false);
    void scheduleColdStartRestore(const QString &uid);
    void scheduleFreshSignIn(const QString &uid);

    // Starts the waiting item without waiting for it; its failure goes to the process's sink for
    // uncaught errors.
    void startScheduled();
    // Drops the waiting item and makes the running one stop at its next check.
    void reset();

    // The organisation settings load run by the work: only while a user is signed in.
    QCoro::Task<void> loadDeferredOrganizationSettings();

    const std::optional<AuthPostGateWork> &pendingWork() const { return pendingWork_; }
    int generation() const { return generation_; }
    bool isRunning() const { return isRunning_; }
    const std::optional<QString> &lastCompletedUid() const { return lastCompletedUid_; }

private:
    // Which run a step belongs to: the generation it noted, and the controller it was started
    // on (a controller replaced in a test starts its generations afresh).
    struct RunTicket {
        int generation = 0;
        quint64 epoch = 0;
    };

    AuthPostGateController();

    void schedule(AuthPostGateWork work);
    bool isCurrent(const RunTicket &ticket) const;
    bool canContinue(const RunTicket &ticket) const;
    RunTicket ticket() const { return {generation_, epoch_}; }

    QCoro::Task<void> runScheduled();
    QCoro::Task<void> runWork(AuthPostGateWork work, RunTicket ticket);
    QCoro::Task<void> runAuthenticatedWork(AuthPostGateWork work, RunTicket ticket);
    QCoro::Task<void> runConnectivityWork(AuthPostGateWork work, RunTicket ticket);
    // The version gate; whether the work may go on to the connectivity work.
    QCoro::Task<bool> runVersionGate(RunTicket ticket);
    // Runs `action` between two yields to the UI when the run is still current before it;
    // whether it ran.
    QCoro::Task<bool> runDeferredStep(std::function<QCoro::Task<void>()> action, RunTicket ticket);
    template <class T>
    QCoro::Task<std::optional<T>> runDeferredValueStep(std::function<QCoro::Task<T>()> action, RunTicket ticket);

    AuthPostGateSteps steps_;
    std::optional<AuthPostGateWork> pendingWork_;
    int generation_ = 0;
    bool isRunning_ = false;
    std::optional<QString> lastCompletedUid_;
    quint64 epoch_ = 0;
};

} // namespace features::auth
