/*
 * Runs the start-up steps one after another, each passed in as a replaceable function. The steps
 * that restore the tenant, the settings and the configurator's preferences go through a wrapper
 * that logs a failure and goes on; an exception from one of the others ends the start-up and
 * reaches the caller. Two steps call hooks that the application must register before they run, or
 * they do nothing.
 */
#include "core/startup/app_bootstrap.h"

#include "core/firebase/company_context.h"
#include "core/firebase/firebase_bootstrap.h"
#include "core/startup/app_repository_registry.h"
#include "core/stores/app_settings.h"
#include "core/utils/error_description.h"
#include "core/utils/state_error.h"

#include <QCoreApplication>
#include <QDebug>

#include <exception>
#include "core/startup/hook_audit.h"

namespace core {

namespace {

// Empty until registered. A function-local static is built on first use, so it can be reached
// during static initialisation too.
std::function<QCoro::Task<void>()> &configuratorLoader()
{
    static std::function<QCoro::Task<void>()> loader;
    return loader;
}

std::function<void()> &errorHandlerInstaller()
{
    static std::function<void()> installer;
    return installer;
}

const HookAudit::Registration bootstrapAudit("AppBootstrap", [](HookAudit::Sheet &sheet) {
    sheet.hook("errorHandlerInstaller", errorHandlerInstaller());
    sheet.hook("configuratorPreferencesLoader", configuratorLoader());
});

// The steps that only read local data: a damaged preference must not keep the app from
// opening, so a failure is logged and the start-up goes on with what the step left behind
// (an unresolved tenant, default settings).
QCoro::Task<void> runLocalStep(const std::function<QCoro::Task<void>()> &step)
{
    std::exception_ptr failure;
    try {
        // Rethrows what the step threw, even after it suspended. An empty function throws
        // std::bad_function_call here, which is logged like the rest.
        co_await step();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        qDebug().noquote() << QStringLiteral("Start-up step failed: ") + describeError(failure);
}

} // namespace

AppBootstrap::Steps AppBootstrap::defaultSteps()
{
    Steps steps;
    steps.ensureBindingsInitialized = [] {
        // Asked by class name: the screens' application object is not the core's business.
        const QCoreApplication *application = QCoreApplication::instance();
        if (!application || !application->inherits("QApplication"))
            throw StateError(QStringLiteral("The application object must exist before start-up."));
    };
    steps.installErrorHandler = [] {
        // Looked up when the step runs, so a hook set after defaultSteps() still counts.
        if (const auto &install = errorHandlerInstaller())
            install();
    };
    steps.initializeFirebase = &FirebaseBootstrap::initialize;
    steps.restoreTenant = [] { return CompanyContext::instance().loadFromCache(); };
    steps.buildRepositories = &AppRepositoryRegistry::ensureInitialized;
    steps.loadSettings = [] { return AppSettings::instance().load(); };
    steps.loadConfiguratorPreferences = []() -> QCoro::Task<void> {
        if (const auto &loader = configuratorLoader())
            co_await loader();
    };
    return steps;
}

void AppBootstrap::setErrorHandlerInstaller(std::function<void()> installer)
{
    errorHandlerInstaller() = std::move(installer);
}

void AppBootstrap::setConfiguratorPreferencesLoader(std::function<QCoro::Task<void>()> loader)
{
    configuratorLoader() = std::move(loader);
}

QCoro::Task<void> AppBootstrap::initializeBeforeRunApp()
{
    co_await initializeBeforeRunApp(defaultSteps());
}

// Taken by value, so the coroutine's frame owns the steps while runLocalStep holds references to
// them across suspensions.
QCoro::Task<void> AppBootstrap::initializeBeforeRunApp(Steps steps)
{
    steps.ensureBindingsInitialized();
    steps.installErrorHandler();
    co_await steps.initializeFirebase();
    co_await runLocalStep(steps.restoreTenant);
    // Must follow the back-end step: the registry reads the mode once, when it is first built, and
    // later calls return early.
    steps.buildRepositories();
    co_await runLocalStep(steps.loadSettings);
    co_await runLocalStep(steps.loadConfiguratorPreferences);
}

} // namespace core
