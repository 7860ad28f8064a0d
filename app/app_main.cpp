#include "app/app_namespace.h"
#include "app/app_wiring.h"
#include "app/splash/splash_route.h"
#include "app/widgets/connectivity_gate.h"
#include "core/startup/app_bootstrap.h"
#include "core/utils/idle_workers.h"
#include "engine/engine.h"
#include "ui/application/korvaline_app.h"
#include "ui/navigation/app_navigator.h"
#include "ui/navigation/navigation_service.h"

#include <QCoroTask>
#include <QDebug>
#include <QLoggingCategory>
#include <QPointer>
#include <QtGlobal>

#include <exception>

namespace app {

namespace {

// The module's main: everything of the start-up before the first frame, then the root screen.
// The host's command-line arguments are not read.
QCoro::Task<void> runKorvaline(QPointer<engine::Engine> engine)
{
    std::exception_ptr failure;
    try {
        co_await AppBootstrap::initializeBeforeRunApp();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // The window is shown only after the first frame, so without a root screen the user
        // would see nothing at all; run the app with what the start-up managed to set up.
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception &error) {
            qWarning().noquote() << QStringLiteral("Start-up failed: ") + QString::fromUtf8(error.what());
        } catch (...) {
            qWarning().noquote() << "Start-up failed: unknown error";
        }
    }
    if (!engine)
        co_return;
    engine->runApp(new KorvalineApp);
    if (AppNavigator *navigator = NavigationService::navigator()) {
        // The gate lies over every route from the start; the network controller begins with
        // the splash marked active, so its overlay stays away until the splash has gone and
        // the splash's own notice is the only word on connectivity before that.
        ConnectivityGate::attach(navigator);
        navigator->pushReplacement(makeSplashRoute());
    }
}

} // namespace

// Called by the engine on its event loop once the host has registered its plugins.
extern "C" Q_DECL_EXPORT void korvaline_app_main(engine::Engine *engine)
{
    // The debug log is for whoever works on the program (QT_LOGGING_RULES="default.debug=true"
    // shows it again); someone who starts it from a terminal hears only of what went wrong.
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    core::shrinkIdleWorkersPromptly();
    installApplication();
    runKorvaline(engine);
}

} // namespace app
