#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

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
class AuthPostGateController {
public:
    static AuthPostGateController &instance();
    static void resetForTesting();

    void setSteps(AuthPostGateSteps steps);

    void scheduleGuestBoot(bool refreshExchangeRates = false);
    void scheduleColdStartRestore(const QString &uid);
    void scheduleFreshSignIn(const QString &uid);

    void startScheduled();
    void reset();

    const std::optional<AuthPostGateWork> &pendingWork() const { return pendingWork_; }
    int generation() const { return generation_; }
    bool isRunning() const { return isRunning_; }
    const std::optional<QString> &lastCompletedUid() const { return lastCompletedUid_; }

private:
    AuthPostGateController() = default;

    AuthPostGateSteps steps_;
    std::optional<AuthPostGateWork> pendingWork_;
    int generation_ = 0;
    bool isRunning_ = false;
    std::optional<QString> lastCompletedUid_;
};
