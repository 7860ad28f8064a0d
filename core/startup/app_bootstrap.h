#pragma once

#include <QCoroTask>

#include <functional>

namespace core {

// Everything the app does before its first frame, in a fixed order, each step finished before
// the next starts: the UI bindings, the error hooks, the back end (or the local-only mode), the
// tenant, the repositories, the settings, the configurator's last choices. Only the back-end
// step touches the network.
class AppBootstrap {
public:
    struct Steps {
        std::function<void()> ensureBindingsInitialized;
        std::function<void()> installErrorHandler;
        std::function<QCoro::Task<void>()> initializeFirebase;
        std::function<QCoro::Task<void>()> restoreTenant;
        std::function<void()> buildRepositories;
        std::function<QCoro::Task<void>()> loadSettings;
        std::function<QCoro::Task<void>()> loadConfiguratorPreferences;
    };

    // The real steps. The error handler and the configurator's restore live above the core, so
    // the application registers them; until then their steps have nothing to do.
    static Steps defaultSteps();
    static void setErrorHandlerInstaller(std::function<void()> installer);
    static void setConfiguratorPreferencesLoader(std::function<QCoro::Task<void>()> loader);

    static QCoro::Task<void> initializeBeforeRunApp();
    static QCoro::Task<void> initializeBeforeRunApp(Steps steps);
};

} // namespace core
