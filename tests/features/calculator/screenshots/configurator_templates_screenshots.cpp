/*
 * Saves pictures of the templates' chooser and of the editor for a new template, in both themes.
 * Templates and tank are set up once; each pass then opens a screen, lets it settle, grabs the
 * navigator and goes back, so the next screen starts from the page.
 */
#include "common/inputs/app_labeled_text_field.h"
#include "features/calculator/widgets/configurator_templates_button.h"
#include "tests/features/calculator/templates/configurator_templates_screens_fixture.h"
#include "ui/theme/app_font_loader.h"

#include <QDir>
#include <QLineEdit>
#include <QTest>

namespace {

// The templates' chooser with the firm's sizes and the editor with a description typed, for the
// README.
TEST_F(ConfiguratorTemplatesScreens, CaptureScreenshots)
{
    const QString dir = qEnvironmentVariable("KORVALINE_SCREENSHOT_DIR");
    ASSERT_FALSE(dir.isEmpty());
    AppFontLoader::ensureLoaded();
    seed(geometry(2, false, 2, false, 2, false, QStringLiteral("Garden tank")));
    seed(geometry(4, true, 3, false, 2, true, QStringLiteral("Farm depot, two days of water")));
    seed(geometry(6, false, 5, false, 3, false, QStringLiteral("Hotel roof")));
    seed(geometry(10, false, 8, true, 4, false, QStringLiteral("Fire reserve")));
    // The current tank is 5.5 modules long, a length that none of the seeded templates has.
    tankConfigController().setAFull(5);
    tankConfigController().setAHalf(true);
    tankConfigController().setBFull(4);
    tankConfigController().setHFull(3);
    auto settle = [] { testsupport::waitUntil([] { return false; }, 600); };
    for (bool dark : {false, true}) {
        VyrelThemeScope::instance().setTheme(KorvalineVyrelTheme::resolve(dark));
        const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
        openChooser();
        settle();
        navigator.grab().save(QDir(dir).filePath(QStringLiteral("configurator-templates-chooser-") + theme + QStringLiteral(".png")));
        navigator.handleBackRequest();
        settle();

        // The task is held but not awaited, because the test has to type into the editor while it
        // is still open.
        QCoro::Task<void> editor = ConfiguratorTemplatesButton::showCreateEditor(page);
        // The field may not exist yet when the call returns, so the test waits for it before
        // typing.
        ASSERT_TRUE(testsupport::waitUntil([this] { return find<QWidget>(QStringLiteral("templateDescriptionField")) != nullptr; }));
        QTest::keyClicks(find<AppLabeledTextField>(QStringLiteral("templateDescriptionField"))->editor(), QStringLiteral("Apartment block"));
        settle();
        navigator.grab().save(QDir(dir).filePath(QStringLiteral("configurator-templates-editor-") + theme + QStringLiteral(".png")));
        navigator.handleBackRequest();
        settle();
    }
}

} // namespace
