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

    // Why the back end could not be brought up, for the user and for standard error: a
    // translation key and what its text names ("{file}" the database, "{server}" the firm's
    // server address, "{reason}" the back end's own words). Empty after a success; a start that
    // failed or ran out of time is never passed over in silence, so the user learns what to
    // mend before choosing to go on with what works without the back end (the local-only mode).
    struct StartFailure {
        QString messageKey;
        QString file;
        QString server;
        QString reason;

        // The sentence of `messageKey` in `languageCode` (the current language when empty) with
        // what it names filled in.
        QString text(const QString &languageCode = QString()) const;
        bool operator==(const StartFailure &) const = default;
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
