/*
 * Runs the boot passes and shows their state. The constructor builds the column and starts the
 * first pass; each result goes to applyBootResult, which stores a failure and rebuilds, starts an
 * automatic retry, or hands over to the next page. The three restart paths (automatic, manual,
 * local-only) share `retrying_`, which picks the progress view in rebuild, raises the input shield
 * and turns away a second click. State therefore has to be set before rebuild is called.
 */
#include "app/app_namespace.h"
#include "app/splash/splash_screen.h"

#include "app/splash/splash_connectivity_display.h"
#include "app/splash/splash_connectivity_notice.h"
#include "app/splash/splash_constants.h"
#include "app/splash/splash_controller.h"
#include "app/splash/splash_status_label.h"
#include "common/widgets/app_circular_progress.h"
#include "common/widgets/app_input_blocker.h"
#include "core/localization/label_translation.h"
#include "core/services/connectivity_service.h"
#include "core/services/network_controller.h"
#include "core/stores/app_settings.h"
#include "core/utils/app_clock.h"
#include "core/utils/detached_task.h"
#include "core/utils/while_alive.h"
#include "features/auth/pages/auth_routes.h"
#include "features/auth/widgets/login_brand_logo.h"
#include "features/shell/pages/app_shell_route.h"
#include "ui/navigation/app_navigator.h"
#include "ui/navigation/app_route.h"
#include "ui/navigation/navigation_service.h"
#include "ui/scaffold/app_page_scaffold.h"
#include "ui/theme/app_fonts.h"
#include "ui/theme/app_ui_color_constants.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QDebug>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include <chrono>

namespace app {

namespace {

// The checks are logged as done whether or not the splash is still there to route.
QCoro::Task<SplashBootResult> resolveAndLogBootResult()
{
    auto resolving = SplashController::instance().resolveBootResult();
    const SplashBootResult result = co_await resolving;
    qDebug().noquote() << "Gatekeeper: System checks complete, awaiting routing...";
    co_return result;
}

} // namespace

SplashScreen::SplashScreen(QWidget *parent)
    : QWidget(parent)
    , inputShield_(new AppInputBlocker(this, QStringLiteral("splashInputShield"), AppInputBlocker::Keys::passed))
{
    setObjectName(QStringLiteral("SplashScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The boot state rebuilds the column; theme and language are followed by each piece.
    rebuild();
    // A QCoro task runs at once up to its first suspension, so the pass begins inside this
    // constructor and needs the column built beforehand.
    DetachedTask::start(startBootSequence());
}

SplashScreen::~SplashScreen()
{
    // After the next frame, so the overlay cannot flash up over the splash's last frame.
    NetworkController *network = &NetworkController::instance();
    // The timer's context is the controller, not the splash: a timer bound to an object under
    // destruction would be dropped and the flag would stay set.
    QTimer::singleShot(0, network, [network] { network->setSplashActive(false); });
}

void SplashScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (firstFrameScheduled_)
        return;
    // A widget can be shown again after being hidden; the flag is raised on the first show alone.
    firstFrameScheduled_ = true;
    // With `this` as context, a splash destroyed before the timer fires never sets the flag, so a
    // late `true` cannot follow the destructor's `false`.
    QTimer::singleShot(0, this, [] { NetworkController::instance().setSplashActive(true); });
}

void SplashScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The shield is a plain child outside the layout, so its size has to follow the window by
    // hand.
    inputShield_->setGeometry(rect());
}

// Replaces the whole column. The middle part is chosen in this order: the start failure unless a
// retry runs, the progress view while nothing blocks or a retry runs, then the connectivity
// notice. A blocked result without a notice key leaves just the logo and the title.
void SplashScreen::rebuild()
{
    if (scaffold_) {
        // The retry button that asked for this build may still be inside its click.
        scaffold_->hide();
        // Deletion waits for the event loop. Until then the old scaffold is still in the layout,
        // but being hidden it takes no room beside the new one.
        scaffold_->deleteLater();
    }

    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("splashBody"));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(0);
    column->addStretch(1);
    column->addWidget(new LoginBrandLogo, 0, Qt::AlignHCenter);
    column->addSpacing(SplashConstants::kLogoTitleGap);

    auto *title = new QLabel;
    title->setObjectName(QStringLiteral("SplashTitle"));
    title->setAlignment(Qt::AlignCenter);
    QFont titleFont = AppFonts::atPoints(SplashConstants::kTitlePointSize, QFont::Bold);
    title->setFont(titleFont);
    VyrelThemeScope::followLanguage(
        title, [title] { title->setText(LabelTranslation::translate(QStringLiteral("app_name"))); });
    VyrelThemeScope::followTheme(title, [title] {
        title->setStyleSheet(QStringLiteral("color: %1;")
                                 .arg(AppUiColorConstants::contrastInk(VyrelThemeScope::isDark()).name()));
    });
    column->addWidget(title);
    column->addSpacing(SplashConstants::kTitleContentGap);

    const QString serverAddress = NetworkController::instance().serverAddress();
    const std::optional<QString> noticeKey =
        blocked_ ? SplashConnectivityDisplay::noticeKeyFor(*blocked_, serverAddress) : std::nullopt;
    // Cleared by hand because the old widgets live on until their deferred deletion; the guarded
    // pointers would still return them and the accessors would report parts of the previous build.
    loading_ = nullptr;
    statusLabel_ = nullptr;
    notice_ = nullptr;
    startFailureNotice_ = nullptr;
    if (startFailure_ && !retrying_) {
        column->addSpacing(SplashConstants::kNoticeGap);
        QPointer<SplashScreen> self(this);
        startFailureNotice_ = new SplashStartFailureNotice(startFailure_->failure, [self] {
            if (self)
                DetachedTask::start(self->continueLocalOnly());
        });
        startFailureNotice_->setMaximumWidth(SplashConstants::kStartFailureNoticeMaxWidth);
        auto *row = new QHBoxLayout;
        row->addStretch(1);
        row->addWidget(startFailureNotice_, 4);
        row->addStretch(1);
        column->addLayout(row);
    } else if (!blocked_ || retrying_) {
        loading_ = new AppCircularProgress(SplashConstants::kIndicatorSize, QColor());
        // The capture holds this very indicator. Reading the member instead could reach the one of
        // a later build.
        VyrelThemeScope::followTheme(loading_, [loading = loading_] {
            loading->setColor(AppUiColorConstants::contrastInk(VyrelThemeScope::isDark()));
        });
        loading_->setObjectName(QStringLiteral("SplashLoading"));
        column->addWidget(loading_, 0, Qt::AlignHCenter);
        column->addSpacing(SplashConstants::kIndicatorStatusGap);
        statusLabel_ = new SplashStatusLabel;
        column->addWidget(statusLabel_);
    } else if (noticeKey) {
        column->addSpacing(SplashConstants::kNoticeGap);
        // The guarded pointer turns a click that arrives after the splash is gone into nothing.
        QPointer<SplashScreen> self(this);
        notice_ = new SplashConnectivityNotice(*noticeKey, serverAddress, retrying_, [self] {
            if (self)
                DetachedTask::start(self->retryBoot());
        });
        // A readable column in the middle; the message takes its width and wraps within it.
        notice_->setMaximumWidth(420);
        auto *row = new QHBoxLayout;
        row->addStretch(1);
        // Stretches of 1, 4 and 1 give the notice two thirds of the row: 368 of 552 pixels, for
        // example. From 630 pixels on, the 420 limit holds and the side stretches take the rest.
        row->addWidget(notice_, 4);
        row->addStretch(1);
        column->addLayout(row);
    }
    column->addStretch(1);

    scaffold_ = new AppPageScaffold(body, nullptr, AppGlassInsetMode::mediaQuery);
    static_cast<QVBoxLayout *>(layout())->addWidget(scaffold_);
    inputShield_->setVisible(retrying_);
    // The new scaffold was added after the shield and would lie above it, letting input through
    // during a retry.
    inputShield_->raise();
}

QCoro::Task<void> SplashScreen::startBootSequence()
{
    const SplashBootResult result = co_await whileAlive(this, resolveAndLogBootResult());
    applyBootResult(result);
}

// A start failure or a final connectivity failure keeps the splash up with its notice; a
// destination ends it. Both failure branches clear `retrying_` before rebuilding, or the progress
// view would be chosen again and the shield would stay up.
void SplashScreen::applyBootResult(const SplashBootResult &result)
{
    if (const auto *failure = std::get_if<SplashBootStartFailure>(&result)) {
        // Standard error had its line from the start-up itself.
        startFailure_ = *failure;
        retrying_ = false;
        rebuild();
        return;
    }
    if (const auto *blocked = std::get_if<SplashBootConnectivityBlocked>(&result)) {
        const QString serverAddress = NetworkController::instance().serverAddress();
        if (SplashConnectivityDisplay::retriesOnItsOwn(blocked->result, serverAddress)
            && automaticRetries_ < kMaxAutomaticRetries) {
            // The counter is never set back, not even by a manual retry. With a limit of 2, the
            // first two transient failures raise it to 1 and 2; the third fails the test and shows
            // the notice.
            ++automaticRetries_;
            DetachedTask::start(waitForNetworkAndRetry());
            return;
        }
        blocked_ = blocked->result;
        retrying_ = false;
        rebuild();
        if (const std::optional<QString> key = SplashConnectivityDisplay::noticeKeyFor(blocked->result, serverAddress))
            reportNotice(SplashConnectivityDisplay::noticeText(*key, serverAddress, QStringLiteral("en")));
        return;
    }
    // std::get throws on any other alternative, so a new kind of result needs its own branch
    // above.
    replaceWith(std::get<SplashBootDestination>(result));
}

void SplashScreen::reportNotice(const QString &line)
{
    qWarning().noquote() << QStringLiteral("Korvaline cannot reach its back end: ") + line;
}

QCoro::Task<void> SplashScreen::continueLocalOnly()
{
    // Nothing suspends between this test and setting the flag, so a second click cannot start a
    // parallel pass.
    if (retrying_)
        co_return;
    // Has to precede the pass below, which reads the acceptance to get beyond the start failure.
    SplashController::instance().acceptLocalOnly();
    retrying_ = true;
    rebuild();
    const SplashBootResult result = co_await whileAlive(this, SplashController::instance().resolveBootResult());
    applyBootResult(result);
}

// Goes back to the progress view, waits for the device's network and runs a whole pass again.
// `retrying_` stays true throughout that pass; applyBootResult clears it if the pass ends in a
// notice.
QCoro::Task<void> SplashScreen::waitForNetworkAndRetry()
{
    retrying_ = true;
    blocked_.reset();
    rebuild();
    co_await whileAlive(this, ConnectivityService::waitForDeviceNetworkReady());
    auto booting = startBootSequence();
    co_await booting;
}

QCoro::Task<void> SplashScreen::retryBoot()
{
    if (retrying_)
        co_return;
    retrying_ = true;
    rebuild();
    AppClock &clock = AppClock::instance();
    const qint64 startedMs = clock.nowMicroseconds() / 1000;
    const SplashBootResult result = co_await whileAlive(this, SplashController::instance().resolveBootResult());
    const qint64 elapsedMs = AppClock::instance().nowMicroseconds() / 1000 - startedMs;
    // A pass of 300 ms is followed by a rest of 900 ms; one of 1500 ms has no rest. The result is
    // applied after the rest, so the indicator stays up meanwhile.
    if (elapsedMs < kMinimumManualRetryMilliseconds) {
        auto rest = AppClock::instance().delay(std::chrono::milliseconds(kMinimumManualRetryMilliseconds - elapsedMs));
        co_await whileAlive(this, std::move(rest));
    }
    applyBootResult(result);
}

void SplashScreen::replaceWith(const SplashBootDestination &destination)
{
    AppRoute *own = AppRoute::of(this);
    AppNavigator *navigator = own && own->navigator() ? own->navigator() : NavigationService::navigator();
    // Tested before a route is made, so none is allocated without a navigator to take it.
    if (!navigator)
        return;
    AppRoute *next = nullptr;
    switch (destination.kind) {
    case SplashDestinationKind::verifyEmailPage:
        next = makeVerifyEmailRoute(destination.email);
        break;
    case SplashDestinationKind::loginPage:
        next = makeLoginRoute();
        break;
    case SplashDestinationKind::appShellPage:
        next = makeAppShellRoute();
        break;
    }
    if (!own || navigator->topRoute() == own) {
        navigator->pushReplacement(next);
        return;
    }
    // Something (an error dialog) lies over the splash: the splash's own route is the one to
    // go, or it would stay on the stack and keep the blocking overlay away for good.
    navigator->removeRoute(own);
    // Uses locals alone, since the splash's route has just been removed. A stack of splash and
    // dialog becomes dialog and next page.
    navigator->push(next, false);
}

} // namespace app
