/*
 * Brings up the default app within a time limit and records the outcome in two file-level values:
 * whether the back end is in use, and what went wrong. initialize() turns each kind of exception
 * into a translation key plus the file, server or reason its text names. checkStore() can add a
 * failure later, while the app is up. Both work through a Platform of callables that tests can
 * replace.
 */
#include "core/firebase/firebase_bootstrap.h"

#include "cloud/deployment_settings.h"
#include "cloud/store_file.h"
#include "core/firebase/firebase_platform.h"
#include "core/localization/label_translation.h"
#include "core/utils/app_clock.h"
#include "core/utils/timeout_exception.h"

#include <QDebug>

namespace core {

namespace {

// False until initialize() succeeds, so code that asks earlier gets the local-only answer.
bool g_initialized = false;
// Can hold a value while g_initialized is true: checkStore() records a bad page without switching
// the mode.
std::optional<FirebaseBootstrap::StartFailure> g_startFailure;

// The switch has no default label, so compilers that warn about unhandled enumerators point out a
// problem added later. Until it gets its own case, it ends at the general sentence below the
// switch.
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
    // These two have no sentence of their own and share the general one.
    case cloud::StoreProblem::replaced:
    case cloud::StoreProblem::unusable:
        break;
    }
    return QStringLiteral("database_error_unusable");
}

// Someone who started the application from a terminal, or reads what its service manager kept,
// learns the same cause as the screen, in English, whatever the user's language.
void reportStartFailure(const FirebaseBootstrap::StartFailure &failure, const QString &detail)
{
    // The detail is added only when the sentence does not already contain it: "Cannot open a.db"
    // with the detail "I/O error" becomes "Cannot open a.db (I/O error)".
    QString line = failure.text(QStringLiteral("en"));
    if (!detail.isEmpty() && !line.contains(detail))
        line += QStringLiteral(" (") + detail + u')';
    qWarning().noquote() << QStringLiteral("Korvaline cannot use its back end: ") + line;
}

std::optional<FirebaseBootstrap::Platform> &testPlatform()
{
    static std::optional<FirebaseBootstrap::Platform> platform;
    return platform;
}

// The reference points into testPlatform() while a test platform is set, and initialize() and
// checkStore() hold it across their waits. The test platform must therefore not be replaced or
// reset while either of them is running.
const FirebaseBootstrap::Platform &platform()
{
    static const FirebaseBootstrap::Platform backEnd{&FirebasePlatform::defaultAppExists,
                                                     &FirebasePlatform::initializeDefaultApp,
                                                     &FirebasePlatform::checkStorePages};
    // Looked up at every call, so a test platform set after the first use still takes effect.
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
    // Clears the reason of an earlier failed attempt, so a retry that succeeds does not leave the
    // old one behind.
    g_startFailure.reset();
    const cloud::DeploymentSettings &settings = cloud::DeploymentSettings::current();
    const QString server = settings.backendUrl.trimmed();
    // The line for standard error: the user's sentence, then the back end's own words when they
    // add something.
    QString detail;
    // Handlers are tried from top to bottom, so the particular types stand before std::exception.
    // The last one takes whatever is left, so a failed start ends as a recorded reason and not as
    // an exception in the caller. None of them touches success, which stays false.
    try {
        if (current.defaultAppExists()) {
            success = true;
        } else {
            // The limit is kept in seconds and handed over in milliseconds: 15 becomes 15000.
            // Running out of time arrives as the TimeoutException caught below.
            co_await AppClock::instance().withTimeout(
                current.initializeDefaultApp(),
                std::chrono::duration_cast<std::chrono::milliseconds>(kInitializationLimit));
            success = true;
        }
    } catch (const TimeoutException &) {
        qDebug().noquote() << "Firebase initialization timed out; running in local-only mode.";
        // The one thing the start waits on: the firm's server, or the database in this process.
        g_startFailure = server.isEmpty()
                             ? StartFailure{QStringLiteral("startup_error_database_timed_out"), settings.databasePath, {}, {}}
                             : StartFailure{QStringLiteral("startup_error_server_timed_out"), {}, server, {}};
    } catch (const cloud::StoreFileException &e) {
        // The members are key, file, server and reason, in that order. A store problem names only
        // the file; the exception's own message goes to standard error through detail.
        g_startFailure = StartFailure{messageKeyFor(e.problem()), e.file(), {}, {}};
        detail = e.message();
    } catch (const cloud::ServerAddressException &e) {
        g_startFailure = StartFailure{QStringLiteral("startup_error_server_address"), {}, e.address(), {}};
    } catch (const cloud::BackEndException &e) {
        // Not the database's fault (it was opened, or never reached): the back end's own words.
        g_startFailure = StartFailure{QStringLiteral("startup_error_back_end"), {}, server, e.message()};
    } catch (const std::exception &e) {
        g_startFailure = StartFailure{QStringLiteral("startup_error_back_end"), {}, server, QString::fromUtf8(e.what())};
    } catch (...) {
        g_startFailure = StartFailure{QStringLiteral("startup_error_back_end"), {}, server, QStringLiteral("unknown error")};
    }
    // The mode is published only here, after the wait: until then isInitialized() still answers
    // false, even when the app is nearly up.
    g_initialized = success;
    if (g_startFailure)
        reportStartFailure(*g_startFailure, detail);
}

QString FirebaseBootstrap::StartFailure::text(const QString &languageCode) const
{
    // An empty code selects the overload without a language.
    QString sentence = languageCode.isEmpty() ? LabelTranslation::translate(messageKey)
                                              : LabelTranslation::translate(messageKey, languageCode);
    // A marker that the sentence lacks changes nothing, so one chain serves every key: "Cannot
    // open {file}" with file "/data/a.db" gives "Cannot open /data/a.db".
    return sentence.replace(QLatin1String("{file}"), file)
        .replace(QLatin1String("{server}"), server)
        .replace(QLatin1String("{reason}"), reason);
}

std::optional<FirebaseBootstrap::StartFailure> FirebaseBootstrap::startFailure()
{
    return g_startFailure;
}

QCoro::Task<void> FirebaseBootstrap::checkStore()
{
    const Platform &current = platform();
    // A failure already recorded is kept, so a second call after a damaged page neither replaces
    // it nor reports it twice.
    if (!g_initialized || !current.checkStorePages || g_startFailure)
        co_return;
    try {
        auto checking = current.checkStorePages();
        co_await checking;
    } catch (const cloud::StoreFileException &e) {
        // g_initialized stays true: the back end remains in use, and the caller learns of the
        // damage from startFailure().
        g_startFailure = StartFailure{messageKeyFor(e.problem()), e.file(), {}, {}};
        reportStartFailure(*g_startFailure, e.message());
    }
}

void FirebaseBootstrap::setPlatformForTesting(std::optional<Platform> platform)
{
    // An empty optional brings the real platform back.
    testPlatform() = std::move(platform);
}

void FirebaseBootstrap::resetForTesting()
{
    g_initialized = false;
    g_startFailure.reset();
    testPlatform().reset();
}

} // namespace core
