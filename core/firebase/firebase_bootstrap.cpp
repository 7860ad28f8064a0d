#include "core/firebase/firebase_bootstrap.h"

#include "core/firebase/firebase_platform.h"
#include "core/utils/app_clock.h"
#include "core/utils/timeout_exception.h"

#include <QDebug>

namespace {

bool g_initialized = false;

std::optional<FirebaseBootstrap::Platform> &testPlatform()
{
    static std::optional<FirebaseBootstrap::Platform> platform;
    return platform;
}

const FirebaseBootstrap::Platform &platform()
{
    static const FirebaseBootstrap::Platform backEnd{&FirebasePlatform::defaultAppExists,
                                                     &FirebasePlatform::initializeDefaultApp};
    if (const auto &platform = testPlatform())
        return *platform;
    return backEnd;
}

} // namespace

bool FirebaseBootstrap::isInitialized()
{
    return g_initialized;
}

QCoro::Task<void> FirebaseBootstrap::initialize()
{
    if (g_initialized)
        co_return;
    const Platform &current = platform();
    bool success = false;
    bool timedOut = false;
    try {
        if (current.defaultAppExists()) {
            success = true;
        } else {
            co_await AppClock::instance().withTimeout(
                current.initializeDefaultApp(),
                std::chrono::duration_cast<std::chrono::milliseconds>(kInitializationLimit));
            success = true;
        }
    } catch (const TimeoutException &) {
        timedOut = true;
    } catch (...) {
        // Any other failure also means the local-only mode; only the time-out is worth a line.
    }
    g_initialized = success;
    if (timedOut)
        qDebug().noquote() << "Firebase initialization timed out; running in local-only mode.";
}

void FirebaseBootstrap::setPlatformForTesting(std::optional<Platform> platform)
{
    testPlatform() = std::move(platform);
}

void FirebaseBootstrap::resetForTesting()
{
    g_initialized = false;
    testPlatform().reset();
}
