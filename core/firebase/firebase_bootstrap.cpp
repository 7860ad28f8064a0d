#include "core/firebase/firebase_bootstrap.h"

#include "cloud/deployment_settings.h"
#include "cloud/store_file.h"
#include "core/firebase/firebase_platform.h"
#include "core/utils/app_clock.h"
#include "core/utils/timeout_exception.h"

#include <QDebug>

namespace core {

namespace {

bool g_initialized = false;
std::optional<FirebaseBootstrap::StartFailure> g_startFailure;

QString messageKeyFor(cloud::StoreProblem problem)
{
    switch (problem) {
    case cloud::StoreProblem::folderMissing:
        return QStringLiteral("database_error_folder_missing");
    case cloud::StoreProblem::notADatabase:
        return QStringLiteral("database_error_not_a_database");
    case cloud::StoreProblem::emptyFile:
        return QStringLiteral("database_error_empty_file");
    case cloud::StoreProblem::foreignDatabase:
        return QStringLiteral("database_error_foreign_database");
    case cloud::StoreProblem::newerLayout:
        return QStringLiteral("database_error_newer_version");
    case cloud::StoreProblem::damaged:
        return QStringLiteral("database_error_damaged");
    case cloud::StoreProblem::logWithoutMainFile:
        return QStringLiteral("database_error_log_without_main_file");
    case cloud::StoreProblem::damagedLog:
        return QStringLiteral("database_error_damaged_log");
    case cloud::StoreProblem::unreadable:
        return QStringLiteral("database_error_unreadable");
    case cloud::StoreProblem::readOnly:
        return QStringLiteral("database_error_read_only");
    case cloud::StoreProblem::locked:
        return QStringLiteral("database_error_locked");
    case cloud::StoreProblem::diskFull:
        return QStringLiteral("database_error_disk_full");
    case cloud::StoreProblem::replaced:
    case cloud::StoreProblem::unusable:
        break;
    }
    return QStringLiteral("database_error_unusable");
}

std::optional<FirebaseBootstrap::Platform> &testPlatform()
{
    static std::optional<FirebaseBootstrap::Platform> platform;
    return platform;
}

const FirebaseBootstrap::Platform &platform()
{
    static const FirebaseBootstrap::Platform backEnd{&FirebasePlatform::defaultAppExists,
                                                     &FirebasePlatform::initializeDefaultApp,
                                                     &FirebasePlatform::checkStorePages};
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
    g_startFailure.reset();
    QString failureLine;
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
    } catch (const cloud::StoreFileException &e) {
        g_startFailure = StartFailure{messageKeyFor(e.problem()), e.file()};
        failureLine = e.message();
    } catch (const std::exception &e) {
        g_startFailure = StartFailure{messageKeyFor(cloud::StoreProblem::unusable),
                                      cloud::DeploymentSettings::current().databasePath};
        failureLine = QString::fromUtf8(e.what());
    } catch (...) {
        g_startFailure = StartFailure{messageKeyFor(cloud::StoreProblem::unusable),
                                      cloud::DeploymentSettings::current().databasePath};
        failureLine = QStringLiteral("unknown error");
    }
    g_initialized = success;
    if (timedOut)
        qDebug().noquote() << "Firebase initialization timed out; running in local-only mode.";
    if (g_startFailure)
        qDebug().noquote() << QStringLiteral("The database cannot be used: ") + failureLine;
}

std::optional<FirebaseBootstrap::StartFailure> FirebaseBootstrap::startFailure()
{
    return g_startFailure;
}

QCoro::Task<void> FirebaseBootstrap::checkStore()
{
    const Platform &current = platform();
    if (!g_initialized || !current.checkStorePages || g_startFailure)
        co_return;
    QString failureLine;
    try {
        auto checking = current.checkStorePages();
        co_await checking;
    } catch (const cloud::StoreFileException &e) {
        g_startFailure = StartFailure{messageKeyFor(e.problem()), e.file()};
        failureLine = e.message();
    }
    if (g_startFailure && !failureLine.isEmpty())
        qDebug().noquote() << QStringLiteral("The database cannot be used: ") + failureLine;
}

void FirebaseBootstrap::setPlatformForTesting(std::optional<Platform> platform)
{
    testPlatform() = std::move(platform);
}

void FirebaseBootstrap::resetForTesting()
{
    g_initialized = false;
    g_startFailure.reset();
    testPlatform().reset();
}

} // namespace core
