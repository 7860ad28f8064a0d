#pragma once

#include "app/app_namespace.h"
#include "app/splash/splash_boot_result.h"
#include "app/splash/splash_connectivity_notice.h"
#include "app/splash/splash_start_failure_notice.h"
#include "app/splash/splash_status_label.h"
#include "common/widgets/app_circular_progress.h"
#include "ui/scaffold/app_page_scaffold.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace app {

// The first screen of every launch: the brand, the product name and, while the boot passes
// run, a progress indicator over the status line; when the back end stays out of reach, a short
// notice with a retry button; when the back end could not be brought up, the cause naming what
// failed and a way on with the configurator alone. It goes on by replacing its own route, so the
// back action never returns to it. While it is on screen the app-wide blocking overlay stays away.
class SplashScreen : public QWidget {
    Q_OBJECT

public:
    // Automatic retries of a transient failure in the splash's whole life.
    static constexpr int kMaxAutomaticRetries = 2;
    // The least time a manual retry keeps the indicator up, so a quick failure does not flicker.
    static constexpr int kMinimumManualRetryMilliseconds = 1200;

    explicit SplashScreen(QWidget *parent = nullptr);
    ~SplashScreen() override;

    const std::optional<ConnectivityCheckResult> &blockedResult() const { return blocked_; }
    bool isRetrying() const { return retrying_; }
    int automaticRetryCount() const { return automaticRetries_; }

    // The parts of the current build; null when not shown.
    AppCircularProgress *loadingIndicator() const { return loading_; }
    SplashStatusLabel *statusLabel() const { return statusLabel_; }
    SplashConnectivityNotice *notice() const { return notice_; }
    SplashStartFailureNotice *startFailureNotice() const { return startFailureNotice_; }

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    QCoro::Task<void> startBootSequence();
    void applyBootResult(const SplashBootResult &result);
    QCoro::Task<void> waitForNetworkAndRetry();
    QCoro::Task<void> retryBoot();
    // The start failure's way on: the local-only mode the start-up set up, configurator only.
    QCoro::Task<void> continueLocalOnly();
    // Standard error hears of every notice the splash ends on, in English.
    static void reportNotice(const QString &line);
    void replaceWith(const SplashBootDestination &destination);

    std::optional<ConnectivityCheckResult> blocked_;
    std::optional<SplashBootStartFailure> startFailure_;
    bool retrying_ = false;
    int automaticRetries_ = 0;
    bool firstFrameScheduled_ = false;

    QPointer<AppPageScaffold> scaffold_;
    QPointer<AppCircularProgress> loading_;
    QPointer<SplashStatusLabel> statusLabel_;
    QPointer<SplashConnectivityNotice> notice_;
    QPointer<SplashStartFailureNotice> startFailureNotice_;
    QWidget *inputShield_;
};

} // namespace app
