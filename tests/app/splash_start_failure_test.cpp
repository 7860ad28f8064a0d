/*
 * Spoils a store in a temporary folder, or the settings that lead to it, then runs the
 * application's start-up and checks what the splash, the log and the files show. The order is
 * fixed: SetUp describes a healthy deployment in `settings`, the test alters the settings or the
 * files, and startUp builds the back end from the result and waits for the notice. Start-up state
 * lives in process-wide singletons, so both ends of a test reset them. The last two tests leave
 * the splash out and work on the bootstrap and the account client directly.
 */
#include "app/splash/splash_controller.h"
#include "app/splash/splash_start_failure_notice.h"
#include "common/widgets/app_secondary_button.h"
#include "app/splash/splash_route.h"
#include "app/splash/splash_screen.h"
#include "cloud/backend/account_client_provider.h"
#include "cloud/backend/back_end.h"
#include "cloud/backend/document_store_provider.h"
#include "cloud/accounts/account_client.h"
#include "cloud/store_file.h"
#include "core/startup/app_bootstrap.h"
#include "core/firebase/company_context.h"
#include "core/firebase/firebase_bootstrap.h"
#include "core/localization/label_translation.h"
#include "core/services/connectivity_service.h"
#include "core/services/network_controller.h"
#include "core/startup/app_repository_registry.h"
#include "core/stores/app_settings.h"
#include "core/stores/local_preferences.h"
#include "engine/channel_registry.h"
#include "features/auth/controllers/auth_controller.h"
#include "features/auth/controllers/auth_post_gate_controller.h"
#include "features/auth/services/auth_service.h"
#include "plugins/api/channel_names.h"
#include "tests/cloud/store_file_cases.h"
#include "tests/core/support/fake_connectivity_channel.h"
#include "tests/core/support/log_capture.h"
#include "tests/core/support/manual_clock.h"
#include "tests/core/support/task_result.h"
#include "ui/application/app_error_handler.h"
#include "ui/navigation/app_navigator.h"
#include "ui/navigation/navigation_service.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

#include <sys/stat.h>

using namespace app;
using namespace features;
using namespace features::auth;

using namespace storecases;

namespace {

// The real start-up on a database the test has spoilt: the back end served on its plugin
// channels as the host serves it, AppBootstrap's own steps, then the splash on the app's
// navigator.
class SplashDatabaseTest : public ::testing::Test {
public:
    // Describes the deployment but serves no back end, which leaves a test room to spoil things
    // first. The table test also calls it once per case, so it must give a fresh state on repeated
    // runs.
    void SetUp() override
    {
        // Assigning over the old directory deletes it, so files spoilt by one table case cannot
        // reach the next.
        root = std::make_unique<QTemporaryDir>();
        AppClock::setInstanceForTesting(clock);
        LabelTranslation::setCurrentLanguage(QStringLiteral("en"));
        LocalPreferences::resetInstanceForTesting(QDir(root->path()).filePath(QStringLiteral("prefs")));
        resetProcess();
        network = FakeConnectivityChannel::serve();
        // Made by hand because `createDatabaseFolder` is turned off below; without it a healthy
        // store would fail as a missing folder.
        QDir(root->path()).mkpath(QStringLiteral("data"));
        // Read from an empty environment, so KORVALINE_ variables set in the developer's shell
        // cannot steer the test.
        settings = cloud::DeploymentSettings::fromEnvironment(QProcessEnvironment());
        settings.databasePath = dataDir().filePath(QStringLiteral("korvaline.sqlite3"));
        settings.outboxDir = QDir(root->path()).filePath(QStringLiteral("outbox"));
        // An empty environment yields true here. Left on, the start-up could make the folder that
        // the "folder not mounted" case needs to be missing.
        settings.createDatabaseFolder = false;
    }

    // Also runs right after a SetUp with no startUp in between, on the table test's first pass, so
    // it must cope with a null navigator.
    void TearDown() override
    {
        // The service lets go of the navigator before it is destroyed, so it is not left with a
        // dangling pointer.
        NavigationService::setNavigator(nullptr);
        navigator.reset();
        resetProcess();
        auto &channels = engine::ChannelRegistry::instance();
        channels.withdraw(QString::fromLatin1(plugins::channels::kFirebaseCore));
        channels.withdraw(QString::fromLatin1(plugins::channels::kFirebaseAuth));
        channels.withdraw(QString::fromLatin1(plugins::channels::kCloudFirestore));
        FakeConnectivityChannel::withdraw();
        ConnectivityService::setHostResolverForTesting(std::nullopt);
        AppErrorHandler::resetForTesting();
        AppClock::setInstanceForTesting(nullptr);
        LocalPreferences::resetInstanceForTesting();
    }

    // Called from SetUp as well as TearDown, so singletons touched by another suite in the same
    // process do not leak in.
    static void resetProcess()
    {
        FirebaseBootstrap::resetForTesting();
        CompanyContext::resetForTesting();
        AppRepositoryRegistry::resetForTesting();
        AuthController::resetForTesting();
        AuthService::resetForTesting();
        AuthPostGateController::resetForTesting();
        NetworkController::resetForTesting();
        SplashController::resetForTesting();
    }

    // Worked out from `root` on each call, since SetUp replaces the directory between table cases.
    QDir dataDir() const { return QDir(QDir(root->path()).filePath(QStringLiteral("data"))); }

    // Serves the back end, runs the start-up and opens the splash.
    void startUp()
    {
        core = std::make_shared<cloud::BackEnd>(settings);
        auto &channels = engine::ChannelRegistry::instance();
        // The three channels share one `core`: the account and document providers wrap the same
        // back end, so they meet the same store and the same failure.
        channels.serve<cloud::BackEnd>(QString::fromLatin1(plugins::channels::kFirebaseCore), core);
        channels.serve<cloud::AccountClientProvider>(QString::fromLatin1(plugins::channels::kFirebaseAuth),
                                                    std::make_shared<cloud::AccountClientProvider>(core));
        channels.serve<cloud::DocumentStoreProvider>(QString::fromLatin1(plugins::channels::kCloudFirestore),
                                                 std::make_shared<cloud::DocumentStoreProvider>(core));
        // Needs the channels served above. resultOf lets a task's exception through, so a spoilt
        // database must be absorbed by the bootstrap and kept as its start failure; otherwise the
        // test ends here without a splash.
        resultOf(AppBootstrap::initializeBeforeRunApp());

        navigator = std::make_unique<AppNavigator>();
        navigator->resize(800, 600);
        NavigationService::setNavigator(navigator.get());
        navigator->push(makeSplashRoute(), false);
        navigator->show();
        // A widget has the keyboard focus only in the active window, and the configurator test
        // waits for the notice's button to have it.
        QApplication::setActiveWindow(navigator.get());
        splash = navigator->findChild<SplashScreen *>();
        ASSERT_TRUE(splash);
        // Nothing to wait for on the clock: an unusable database is known before the first check.
        ASSERT_TRUE(testsupport::waitUntil([this] { return splash->startFailureNotice() != nullptr; }, 10000));
    }

    // The notice as read: the word joiners that keep a path on one line are not read out.
    QString noticeText() const { return splash->startFailureNotice()->message()->text().remove(QChar(0x2060)); }

    // Moves the clock in small steps, letting the work run in between, until `done` holds.
    bool drive(const std::function<bool()> &done)
    {
        // At 5 ms a step, 20000 steps allow 100 seconds of the application's clock before this
        // gives up.
        for (int step = 0; step < 20000; ++step) {
            // The clock stands still while workers are busy, so a slow machine cannot run the
            // application into its own time limits.
            if (!testsupport::waitForIdleWorkers())
                return false;
            QCoreApplication::processEvents();
            // processEvents leaves deferred deletions pending when called outside a running event
            // loop, so replaced routes would linger without this.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            if (done())
                return true;
            clock->advance(std::chrono::milliseconds(5));
        }
        return false;
    }

    // Declared first and therefore destroyed last: the fixture drops the navigator and the back
    // end before the folder beneath them is deleted.
    std::unique_ptr<QTemporaryDir> root;
    cloud::DeploymentSettings settings;
    // Created with the fixture rather than in SetUp, so the table's cases share one clock and its
    // time is not set back between them.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<FakeConnectivityChannel> network;
    std::shared_ptr<cloud::BackEnd> core;
    std::unique_ptr<AppNavigator> navigator;
    // A QPointer, because the splash is owned by its route and turns null here once that widget is
    // deleted.
    QPointer<SplashScreen> splash;
};

// Each way the back end can fail to come up ends on the splash with its own message naming
// what failed (the database file, or the server's address and not the database), the same cause
// on standard error, no guest session unasked, and the files as they were.
TEST_F(SplashDatabaseTest, EachStartFailureNamesItsOwnCauseOnTheSplashAndOnStandardError)
{
    struct Case {
        const char *name;
        // Runs between SetUp and startUp. It reaches `settings` and `root` through a fixture
        // reference, which the test body could not do if those members were protected.
        std::function<void(SplashDatabaseTest &, const QString &path)> prepare;
        const char *messageKey;
        // Set for the cases built on file modes, since mode bits do not hold back a superuser, as
        // which tests may run in a container.
        bool asOrdinaryUser = false;
        // What the sentence names; the database file unless the case says otherwise.
        const char *subject = nullptr;
    };
    // Serves files and the data folder alike. ASSERT_EQ requires a function returning void, and
    // its failure leaves just this lambda, not the test.
    const auto chmodFile = [](const QString &path, mode_t mode) {
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
    };
    const QList<Case> cases = {
        {"mistyped server address",
         [](SplashDatabaseTest &t, const QString &) { t.settings.backendUrl = QStringLiteral("https://vm:7443"); },
         "startup_error_server_address", false, "https://vm:7443"},
        {"storage engine this build lacks",
         [](SplashDatabaseTest &t, const QString &) { t.settings.backendEngine = QStringLiteral("oracle"); },
         "startup_error_back_end", false, "KORVALINE_BACKEND_ENGINE"},
        {"folder not mounted",
         [](SplashDatabaseTest &t, const QString &) {
             // Nothing creates `share`, so the path's parent is missing, as with a network share
             // that is not mounted.
             t.settings.databasePath = QDir(t.root->path()).filePath(QStringLiteral("share/korvaline.sqlite3"));
         },
         "database_error_folder_missing"},
        {"not a database", [](SplashDatabaseTest &, const QString &path) { writeFile(path, QByteArray(8192, 'z')); },
         "database_error_not_a_database"},
        {"empty file", [](SplashDatabaseTest &, const QString &path) { writeFile(path, QByteArray()); },
         "database_error_empty_file"},
        {"another program's database", [](SplashDatabaseTest &, const QString &path) { makeForeignDatabase(path); },
         "database_error_foreign_database"},
        {"written by a newer version", [](SplashDatabaseTest &, const QString &path) { makeNewerStore(path); },
         "database_error_newer_version"},
        {"empty main file beside its log",
         [](SplashDatabaseTest &, const QString &path) {
             // The log must exist before the main file is emptied. With no log beside it this
             // would be the "empty file" case, which expects another message.
             makeStoreWithLog(path);
             writeFile(path, QByteArray());
         },
         "database_error_log_without_main_file"},
        {"damaged log",
         [](SplashDatabaseTest &, const QString &path) {
             makeStoreWithLog(path);
             // SQLite keeps its write-ahead log beside the database under the same name plus
             // "-wal"; the main file is not altered here.
             damageLogFrame(path + QStringLiteral("-wal"), 0);
         },
         "database_error_damaged_log"},
        {"unreadable",
         [chmodFile](SplashDatabaseTest &, const QString &path) {
             // The store is made while the file can still be written, and its permissions are
             // taken away afterwards.
             makeStore(path);
             chmodFile(path, 0);
         },
         "database_error_unreadable", true},
        {"read-only file",
         [chmodFile](SplashDatabaseTest &, const QString &path) {
             makeStore(path);
             chmodFile(path, 0444);
         },
         "database_error_read_only", true},
        {"read-only folder",
         [chmodFile](SplashDatabaseTest &t, const QString &) { chmodFile(t.dataDir().path(), 0555); },
         "database_error_read_only", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The framework has already run SetUp, so each pass closes the previous state before
        // opening its own; the framework's TearDown closes the last one.
        TearDown();
        SetUp();
        c.prepare(*this, settings.databasePath);
        // Read after `prepare`, because the "folder not mounted" case moves the database path.
        const QString file = settings.databasePath;
        const QString subject = c.subject ? QString::fromLatin1(c.subject) : file;
        const QString folder = QFileInfo(file).absolutePath();
        const bool folderExisted = QFileInfo(folder).isDir();
        // Taken after the spoiling and before the start-up, so the comparison below shows what the
        // start-up itself changed.
        const auto before = snapshot(folder);
        // Lives for one pass, which is why exactly one matching warning can be expected below.
        LogCapture log;
        {
            // Empty unless the case asks for it. The inner block ends the reduced rights straight
            // after startUp, so the checks run with the test's own.
            std::optional<AsOrdinaryUser> ordinary;
            if (c.asOrdinaryUser)
                ordinary.emplace(root->path());
            startUp();
        }
        // A failed ASSERT inside startUp returns from startUp alone and is already recorded.
        // Skipping the pass avoids a null splash and lets the remaining cases run.
        if (!splash || !splash->startFailureNotice())
            continue;

        EXPECT_EQ(splash->startFailureNotice()->messageKey(), QString::fromLatin1(c.messageKey));
        EXPECT_TRUE(noticeText().contains(subject)) << noticeText().toStdString();
        if (c.subject) {
            EXPECT_FALSE(noticeText().contains(file)) << "the database is not what failed";
        }
        EXPECT_FALSE(splash->loadingIndicator()) << "nothing is going on any more";
        EXPECT_FALSE(FirebaseBootstrap::isInitialized());
        EXPECT_FALSE(AuthPostGateController::instance().pendingWork()) << "no guest session unasked";
        const QStringList reasons = log.warnings().filter(QStringLiteral("Korvaline cannot use its back end: "));
        // Guards `first()` below against an empty list. Unlike the skip above, a failure here ends
        // the whole test, later cases included.
        ASSERT_EQ(reasons.size(), 1) << log.captured().join(u'\n').toStdString();
        EXPECT_TRUE(reasons.first().contains(subject)) << reasons.first().toStdString();
        // Ties the log line to the bootstrap's recorded failure, asking for English explicitly
        // rather than relying on the current language.
        EXPECT_TRUE(reasons.first().contains(FirebaseBootstrap::startFailure()->text(QStringLiteral("en"))));
        EXPECT_EQ(snapshot(folder), before) << "the files must be left as they were";
        // Matters for the missing folder: false before the start-up must still be false after it.
        EXPECT_EQ(QFileInfo(folder).isDir(), folderExisted);
    }
}

// The way on from a start failure: the local-only mode the start-up set up, with the
// configurator alone, reached from the keyboard (the button has the focus).
TEST_F(SplashDatabaseTest, AfterAStartFailureTheUserCanGoOnWithTheConfiguratorAlone)
{
    // The colon after the scheme is missing, which gives a start failure without spoiling a file.
    settings.backendUrl = QStringLiteral("wss//vm:7443");
    // The local-only mode still looks for the internet (the exchange rates); it is there.
    ConnectivityService::setHostResolverForTesting([](QString) -> QCoro::Task<QList<QHostAddress>> {
        // One fixed answer for whatever name is asked, so the test does not depend on the
        // machine's network.
        co_return QList<QHostAddress>{QHostAddress(QStringLiteral("203.0.113.7"))};
    });
    startUp();
    AppSecondaryButton *button = splash->startFailureNotice()->continueButton();
    EXPECT_EQ(button->text(), LabelTranslation::translate(QStringLiteral("splash_continue_local_only")));
    // keyClick delivers to the widget it is given whether or not that has the focus, so this wait
    // is what proves the button can be reached from the keyboard.
    ASSERT_TRUE(testsupport::waitUntil([&] { return button->hasFocus(); }, 10000));
    QTest::keyClick(button, Qt::Key_Return);
    // The manual clock stands still unless driven, so a plain wait would not carry the application
    // past its timed steps.
    ASSERT_TRUE(drive([&] {
        AppRoute *top = navigator->topRoute();
        return top && top->widget() && top->widget()->inherits("features::shell::AppShellPage");
    }));
    EXPECT_FALSE(FirebaseBootstrap::isInitialized()) << "the local-only mode";
}

// startUp does not move the manual clock, so the notice has to appear without one of the
// application's time limits running out.
TEST_F(SplashDatabaseTest, ADatabaseHeldByAnotherProcessIsNamedAtOnce)
{
    makeStore(settings.databasePath);
    // Holds the store until the end of the test, so the lock covers both the start-up and the last
    // snapshot.
    LockHolder other(settings.databasePath);
    // Taken once the other process is in: its open makes an empty log of its own.
    const auto before = snapshot(dataDir().path());
    startUp();
    EXPECT_EQ(splash->startFailureNotice()->messageKey(), QStringLiteral("database_error_locked"));
    EXPECT_TRUE(noticeText().contains(settings.databasePath));
    EXPECT_EQ(snapshot(dataDir().path()), before);
}

// The pages are read beside the start-up rather than before the first frame; a damaged one
// still ends on the splash with its message and the reason in the log, before anything else.
TEST_F(SplashDatabaseTest, ADamagedPageFoundBesideTheStartUpEndsOnTheSplash)
{
    makeStore(settings.databasePath, 60);
    // The damage is at the end of the file, away from the SQLite header on the first page, so the
    // store still opens and the fault shows when its pages are read.
    damageLastPage(settings.databasePath);
    LogCapture log;
    startUp();
    EXPECT_EQ(splash->startFailureNotice()->messageKey(), QStringLiteral("database_error_damaged"));
    EXPECT_TRUE(noticeText().contains(settings.databasePath));
    EXPECT_FALSE(splash->loadingIndicator());
    const QStringList reasons = log.warnings().filter(QStringLiteral("Korvaline cannot use its back end: "));
    ASSERT_EQ(reasons.size(), 1) << log.captured().join(u'\n').toStdString();
    EXPECT_TRUE(reasons.first().contains(settings.databasePath)) << reasons.first().toStdString();
}

// The first run makes the default folder, owner-only; a configured folder is never made.
TEST_F(SplashDatabaseTest, OnlyTheDefaultFolderIsMadeOnAFirstRun)
{
    // Neither `home` nor `data` exists yet, so the start-up has to make both levels.
    settings.databasePath = QDir(root->path()).filePath(QStringLiteral("home/data/korvaline.sqlite3"));
    settings.createDatabaseFolder = true;
    core = std::make_shared<cloud::BackEnd>(settings);
    // The core channel is enough here, as the test initialises the bootstrap without signing in or
    // opening the splash.
    engine::ChannelRegistry::instance().serve<cloud::BackEnd>(QString::fromLatin1(plugins::channels::kFirebaseCore), core);
    resultOf(FirebaseBootstrap::initialize());
    EXPECT_TRUE(FirebaseBootstrap::isInitialized());
    EXPECT_FALSE(FirebaseBootstrap::startFailure());
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(QFileInfo(settings.databasePath).absolutePath()).constData(), &st), 0);
    // The mask drops the file type bits: a directory mode of 040700 leaves 0700, while one open to
    // others, such as 040755, would leave 0755 and fail.
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    const auto fromEnvironment = [](const QString &path) {
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("KORVALINE_DATABASE_PATH"), path);
        return cloud::DeploymentSettings::fromEnvironment(environment);
    };
    // The path is the one just used with folder creation on; naming it through the environment is
    // what turns creation off, whatever the path.
    EXPECT_FALSE(fromEnvironment(settings.databasePath).createDatabaseFolder);
    EXPECT_TRUE(cloud::DeploymentSettings::fromEnvironment(QProcessEnvironment()).createDatabaseFolder);
}

// A store deleted under the running application: what it writes afterwards fails and says so.
TEST_F(SplashDatabaseTest, AfterTheDatabaseIsDeletedNothingPassesAsSaved)
{
    core = std::make_shared<cloud::BackEnd>(settings);
    engine::ChannelRegistry::instance().serve<cloud::BackEnd>(QString::fromLatin1(plugins::channels::kFirebaseCore), core);
    resultOf(FirebaseBootstrap::initialize());
    ASSERT_TRUE(FirebaseBootstrap::isInitialized());
    const std::shared_ptr<cloud::AccountClient> auth = core->app()->auth();
    // Shows that the store takes writes before it is deleted, so the later failure comes from the
    // deletion.
    resultOf(auth->createUserWithEmailAndPassword(QStringLiteral("ada@example.com"), QStringLiteral("secret-one")));
    // Leaves nobody signed in, so the last check can tell whether the failed creation signed
    // someone in.
    resultOf(auth->signOut());

    // The empty suffix is the database itself. On POSIX systems an open file stays writable after
    // its name is removed, so writes could appear to succeed while being lost.
    for (const QString &suffix : QStringList{QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(settings.databasePath + suffix);

    // Caught by hand to look into the exception; one of another type would escape and fail the
    // test.
    try {
        resultOf(auth->createUserWithEmailAndPassword(QStringLiteral("bea@example.com"), QStringLiteral("secret-two")));
        FAIL() << "an account was created in a deleted database";
    } catch (const cloud::StoreFileException &e) {
        // The problem is `replaced` even though no new file stands at the path.
        EXPECT_EQ(e.problem(), cloud::StoreProblem::replaced);
        EXPECT_TRUE(e.message().contains(settings.databasePath)) << e.message().toStdString();
    }
    EXPECT_FALSE(auth->currentUser());
}

} // namespace
