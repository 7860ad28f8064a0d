#pragma once

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace core {

// Decides once per process whether the back end is used: the default Firebase app is brought up
// within a time limit, and when that fails the whole run is in the local-only mode (data kept in
// the local preferences, no remote work at all).
class FirebaseBootstrap {
public:
    static constexpr std::chrono::seconds kInitializationLimit{15};

    // True when the default app exists and the back end is used; false in the local-only mode.
    static bool isInitialized();

    // Never fails; leaves `isInitialized` set for the rest of the run. A second call after a
    // success does nothing, after a failure it tries again.
    static QCoro::Task<void> initialize();

    // Why the back end could not be brought up, for the user: a translation key whose text holds
    // "{file}", and the file it names. Empty after a success and when the start simply ran out of
    // time (that is the local-only mode); a database that cannot be used is never passed over
    // in silence.
    struct StartFailure {
        QString messageKey;
        QString file;
    };
    static std::optional<StartFailure> startFailure();

    // Waits for the check of the database's pages that the start-up left running beside it; a
    // damaged page becomes the start failure. Never fails; does nothing in the local-only mode
    // or when no check runs. May be called again (it waits for the same check).
    static QCoro::Task<void> checkStore();

    // How the default app is reached: through the back-end plugin channels unless a test sets
    // its own.
    struct Platform {
        std::function<bool()> defaultAppExists;
        std::function<QCoro::Task<void>()> initializeDefaultApp;
        // Null: the platform checks nothing after opening.
        std::function<QCoro::Task<void>()> checkStorePages = nullptr;
    };
    static void setPlatformForTesting(std::optional<Platform> platform);
    static void resetForTesting();
};

} // namespace core
