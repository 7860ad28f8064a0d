#include "app/app_namespace.h"
#include "app/splash/splash_controller.h"

#include "core/firebase/firebase_bootstrap.h"
#include "core/services/connectivity_service.h"
#include "core/services/firebase_connectivity_guard.h"
#include "core/utils/app_clock.h"
#include "core/utils/timeout_exception.h"
#include "features/auth/controllers/auth_controller.h"
#include "features/auth/controllers/auth_gate_status_reporter.h"
#include "features/auth/controllers/auth_post_gate_controller.h"
#include "features/auth/controllers/session_controller.h"
#include "features/exchange_rates/controllers/exchange_rate_controller.h"
#include "ui/application/app_error_handler.h"

#include <QDebug>

#include <exception>
#include <optional>

namespace app {

namespace {

const QString kCheckingConnectivity = QStringLiteral("splash_status_checking_connectivity");
const QString kPreparingRates = QStringLiteral("splash_status_preparing_rates");
const QString kConnectingDatabase = QStringLiteral("splash_status_connecting_database");

// The start-up check under the splash's own limit. A check that runs out of time or fails
// counts as an unreachable back end, which the splash treats as passing.
QCoro::Task<ConnectivityCheckResult> checkUnderLimit()
{
    std::exception_ptr failure;
    try {
        auto check = AppClock::instance().withTimeout(
            ConnectivityService::checkForStartup(),
            std::chrono::duration_cast<std::chrono::milliseconds>(SplashController::kConnectivityLimit));
        const ConnectivityCheckResult result = co_await check;
        co_return result;
    } catch (const TimeoutException &) {
        qDebug().noquote() << "Splash connectivity check timed out.";
        co_return ConnectivityCheckResult::firebaseUnreachable();
    } catch (...) {
        failure = std::current_exception();
    }
    qDebug().noquote() << QStringLiteral("Splash connectivity check failed: ") + AppErrorHandler::describe(failure);
    co_return ConnectivityCheckResult::firebaseUnreachable();
}

} // namespace

SplashController &SplashController::instance()
{
    static SplashController *controller = new SplashController;
    return *controller;
}

void SplashController::resetForTesting()
{
    AuthGateStatusReporter::clearListener();
    instance().setStatusKey(kCheckingConnectivity);
    instance().localOnlyAccepted_ = false;
}

void SplashController::acceptLocalOnly()
{
    localOnlyAccepted_ = true;
}

void SplashController::setStatusKey(const QString &key)
{
    if (statusKey_ == key)
        return;
    statusKey_ = key;
    Q_EMIT statusKeyChanged();
}

QCoro::Task<void> SplashController::runStep(QString key, StepAction action)
{
    setStatusKey(key);
    // Both start now and run side by side; the step is over when both are.
    auto minimum = AppClock::instance().delay(kMinimumStepDuration);
    std::exception_ptr failure;
    if (action) {
        try {
            auto work = action();
            co_await work;
        } catch (...) {
            failure = std::current_exception();
        }
    }
    co_await minimum;
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<void> SplashController::runAuthInitializationSteps(QCoro::Task<void> &initialization)
{
    auto step = runStep(kConnectingDatabase, nullptr);
    co_await step;
    AuthGateStatusReporter::setListener([this](const QString &key) { setStatusKey(key); });
    std::exception_ptr failure;
    try {
        co_await initialization;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        try {
            qDebug().noquote() << QStringLiteral("Auth initialization failed during splash boot: ")
                                      + AppErrorHandler::describe(failure);
        } catch (...) {
        }
    }
    AuthGateStatusReporter::clearListener();
}

QCoro::Task<SplashBootResult> SplashController::resolveBootResult()
{
    // Checked first: a back end that could not be brought up must not turn into a guest session
    // or a network notice unasked. The database's pages are read beside the start-up; a damaged
    // one shows here too.
    auto checkingStore = FirebaseBootstrap::checkStore();
    co_await checkingStore;
    if (const std::optional<FirebaseBootstrap::StartFailure> failure = FirebaseBootstrap::startFailure();
        failure && !localOnlyAccepted_)
        co_return SplashBootStartFailure{*failure};
    std::optional<ConnectivityCheckResult> blocked;
    // Every task is named before it is awaited: a temporary inside a co_await expression is not
    // safe on this compiler.
    const StepAction checkConnectivity = [&blocked]() -> QCoro::Task<void> {
        auto check = checkUnderLimit();
        const ConnectivityCheckResult result = co_await check;
        if (result.isFirebaseReachable())
            FirebaseConnectivityGuard::cacheVerifiedAccess();
        else
            blocked = result;
    };
    auto connectivityStep = runStep(kCheckingConnectivity, checkConnectivity);
    co_await connectivityStep;
    if (blocked)
        co_return SplashBootConnectivityBlocked{*blocked};

    AuthController &auth = AuthController::instance();
    // Runs alongside the next two steps; awaited after them.
    QCoro::Task<void> initialization = auth.initialize();
    const StepAction bindControllers = []() -> QCoro::Task<void> {
        ExchangeRateController::instance().bind();
        SessionController::instance().bind();
        co_return;
    };
    auto ratesStep = runStep(kPreparingRates, bindControllers);
    co_await ratesStep;
    auto authSteps = runAuthInitializationSteps(initialization);
    co_await authSteps;

    const bool remote = FirebaseBootstrap::isInitialized();
    if (!remote)
        AuthPostGateController::instance().scheduleGuestBoot(true);
    else if (!auth.currentUser())
        AuthPostGateController::instance().scheduleGuestBoot();

    if (remote && auth.pendingEmailVerification())
        co_return SplashBootDestination::verifyEmailPage(auth.pendingEmail().value_or(QString()));
    if (remote && !auth.currentUser())
        co_return SplashBootDestination::loginPage();
    co_return SplashBootDestination::appShellPage();
}

} // namespace app
