/*
 * Saves the configurator as it looks inside the whole application shell, signed in as a manager,
 * at two window sizes in both themes. The test first prepares the global state the shell reads:
 * Firebase, the current user and the factory for the tab's page. Each capture then builds a new
 * shell window on that state, and TearDown clears it again.
 */
#include "features/calculator/pages/tank_configurator_page.h"
#include "features/shell/pages/app_shell_page.h"
#include "features/shell/pages/app_shell_route.h"

#include "tests/features/calculator/ui/configurator_page_fixture.h"
#include "tests/features/shell/shell_fixture.h"
#include "tests/support/test_support.h"
#include "ui/navigation/app_navigator.h"
#include "ui/navigation/app_root_navigator.h"
#include "ui/theme/app_font_loader.h"
#include "ui/theme/korvaline_vyrel_theme.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QDir>
#include <QVBoxLayout>

using namespace features;
using namespace features::shell;

using namespace features::calculator;

namespace {

// The configurator tab, wide and narrow, for the README's screenshots.
class ConfiguratorScreenshots : public ConfiguratorPageFixture {
protected:
    // These settings are global and would leak into later tests, so they are undone before the
    // base fixture takes down its own part.
    void TearDown() override
    {
        AppShellPage::setTabPageFactory(AppShellController::kConfiguratorTab, nullptr);
        auth::CurrentUser::setForTesting(std::nullopt);
        FirebaseBootstrap::resetForTesting();
        VyrelThemeScope::instance().setTheme(KorvalineVyrelTheme::resolve(false));
        ConfiguratorPageFixture::TearDown();
    }

    void capture(const QString &name, QSize size, bool dark)
    {
        // Theme and shell controller are set before the window is built, so no picture inherits
        // the tab chosen for the one before.
        VyrelThemeScope::instance().setTheme(KorvalineVyrelTheme::resolve(dark));
        AppShellController::resetForTesting();
        QWidget window;
        window.resize(size);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        AppNavigator *navigator = createRootNavigator(&window);
        layout->addWidget(navigator);
        navigator->push(makeAppShellRoute(), false);
        window.show();
        // Past the shell's first frame, which opens the user's default tab, then to the
        // configurator and past the tab transition.
        testsupport::waitUntil([] { return false; }, 300);
        // Chosen any earlier, this tab would be replaced when the shell opens the default one.
        AppShellController::instance().selectTab(AppShellController::kConfiguratorTab);
        testsupport::waitUntil([] { return false; }, 700);
        window.grab().save(QDir(dir_).filePath(name + QStringLiteral(".png")));
    }

    QString dir_ = qEnvironmentVariable("KORVALINE_SCREENSHOT_DIR");
};

TEST_F(ConfiguratorScreenshots, Capture)
{
    ASSERT_FALSE(dir_.isEmpty());
    AppFontLoader::ensureLoaded();
    FirebaseBootstrap::resetForTesting();
    // The platform has to be in place before initialize() runs. Its start-up coroutine returns at
    // once, so the wait below needs no real Firebase.
    FirebaseBootstrap::setPlatformForTesting(FirebaseBootstrap::Platform{
        [] { return true; }, []() -> QCoro::Task<void> { co_return; }});
    QCoro::waitFor(FirebaseBootstrap::initialize());
    auth::CurrentUser::setForTesting(
        AppUser(QStringLiteral("u1"), QStringLiteral("Ada"), QStringLiteral("ada@example.org")).withIsManager(true));
    // The shell is built anew for each capture, so the factory makes a new page whenever it is
    // called.
    AppShellPage::setTabPageFactory(AppShellController::kConfiguratorTab, [] { return new TankConfiguratorPage; });
    // A tank with a half module and a half layer shows every part of the cards.
    tankConfigController().setAFull(3);
    tankConfigController().setAHalf(true);
    tankConfigController().setHHalf(true);
    for (bool dark : {false, true}) {
        const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
        capture(QStringLiteral("configurator-1280x720-") + theme, {1280, 720}, dark);
        capture(QStringLiteral("configurator-500x800-") + theme, {500, 800}, dark);
    }
}

} // namespace
