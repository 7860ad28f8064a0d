/*
 * Saves pictures of the splash in four states, each in light and dark: waiting on its check,
 * offline, and two kinds of failed back end start. Each picture rebuilds the fixture, sets the
 * theme and the cause, opens the splash, waits for the state to show and then grabs the navigator.
 * The cause has to be in place before the splash opens. Nothing compares the pictures.
 */
#include "cloud/back_end_exception.h"
#include "cloud/store_file.h"
#include "core/firebase/firebase_bootstrap.h"
#include "core/stores/app_settings.h"
#include "tests/app/splash_fixture.h"
#include "ui/theme/app_font_loader.h"
#include "ui/theme/korvaline_vyrel_theme.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QDir>
#include <QHostAddress>

#include <stdexcept>

using namespace ui;

namespace {

// The splash while its check waits, and with the notice of a check that failed.
class SplashScreenshots : public SplashFixture {
protected:
    void capture(const QString &name, bool dark, bool offline)
    {
        // One test takes many pictures while the framework calls SetUp just once, so each picture
        // replaces the fixture itself. The framework's own TearDown then closes the last one.
        TearDown();
        SetUp();
        AppSettings::instance().setThemeMode(dark ? AppSettings::ThemeMode::Dark : AppSettings::ThemeMode::Light);
        VyrelThemeScope::instance().setTheme(KorvalineVyrelTheme::resolve(dark));
        if (offline) {
            // A check that fails at once: the notice is up after the two automatic retries.
            useLocalOnly([](QString) -> QCoro::Task<QList<QHostAddress>> {
                // The co_return after it is never reached but makes the lambda a coroutine, so the
                // exception is held in the task and thrown where that is awaited.
                throw std::runtime_error("offline");
                co_return QList<QHostAddress>();
            });
        } else {
            network->unplug(); // the first status line stays while the check waits
        }
        openSplash(QSize(1000, 700));
        // Without offline the condition is true at once; with it the wait is for the notice, up to
        // five seconds.
        ASSERT_TRUE(drive([&] { return !offline || splash->notice(); }, std::chrono::seconds(5)));
        testsupport::waitUntil([] { return false; }, 300);
        navigator->grab().save(QDir(dir_).filePath(name + QStringLiteral(".png")));
    }

    // The splash when the back end could not be brought up: `failure` thrown by the start.
    void captureStartFailure(const QString &name, bool dark, std::exception_ptr failure)
    {
        TearDown();
        SetUp();
        AppSettings::instance().setThemeMode(dark ? AppSettings::ThemeMode::Dark : AppSettings::ThemeMode::Light);
        VyrelThemeScope::instance().setTheme(KorvalineVyrelTheme::resolve(dark));
        // The bootstrap's state is static: it is cleared and given the failing platform first,
        // then initialize runs to its end, so the splash opens on a start that has already failed.
        FirebaseBootstrap::resetForTesting();
        FirebaseBootstrap::setPlatformForTesting(FirebaseBootstrap::Platform{
            [] { return false; }, [failure]() -> QCoro::Task<void> {
                std::rethrow_exception(failure);
                co_return;
            }});
        QCoro::waitFor(FirebaseBootstrap::initialize());
        openSplash(QSize(1000, 700));
        ASSERT_TRUE(drive([&] { return splash->startFailureNotice() != nullptr; }, std::chrono::seconds(5)));
        testsupport::waitUntil([] { return false; }, 300);
        navigator->grab().save(QDir(dir_).filePath(name + QStringLiteral(".png")));
        // Takes the failing platform away again so later starts do not meet it.
        FirebaseBootstrap::setPlatformForTesting(std::nullopt);
    }

    QString dir_ = qEnvironmentVariable("KORVALINE_SCREENSHOT_DIR");
};

TEST_F(SplashScreenshots, Capture)
{
    ASSERT_FALSE(dir_.isEmpty());
    AppFontLoader::ensureLoaded();
    // Two themes by four states give eight files, such as splash-offline-dark.png.
    for (bool dark : {false, true}) {
        const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
        capture(QStringLiteral("splash-status-") + theme, dark, false);
        capture(QStringLiteral("splash-offline-") + theme, dark, true);
        captureStartFailure(QStringLiteral("splash-start-failure-address-") + theme, dark,
                            std::make_exception_ptr(cloud::ServerAddressException(QStringLiteral("back_end"),
                                                                                  QStringLiteral("https://vm:7443"))));
        captureStartFailure(
            QStringLiteral("splash-start-failure-database-") + theme, dark,
            std::make_exception_ptr(cloud::StoreFileException(
                QStringLiteral("back_end"), cloud::StoreProblem::folderMissing,
                QStringLiteral("/home/dilek.aksoy/.local/share/Korvaline/korvaline/korvaline.sqlite3"), QStringLiteral("no folder"))));
    }
    AppSettings::instance().setThemeMode(AppSettings::ThemeMode::Light);
    VyrelThemeScope::instance().setTheme(KorvalineVyrelTheme::resolve(false));
}

} // namespace
