/*
 * Saves the drawing panel as a PNG in each theme, then one shared picture as a JPEG. The tank is
 * set once beforehand, so all the pictures show the same one.
 */
#include "features/calculator/services/configurator_share_image_service.h"
#include "features/calculator/widgets/tank_configurator_visualizer_panel.h"
#include "tests/core/support/task_result.h"
#include "tests/features/calculator/drawing_view_fixture.h"

#include <QDir>
#include <QFile>

// The drawing panel, light and dark, and one shared picture, for the docs.
TEST_F(DrawingViewTest, CaptureScreenshots)
{
    const QString dir = qEnvironmentVariable("KORVALINE_SCREENSHOT_DIR");
    ASSERT_FALSE(dir.isEmpty());
    tankConfigController().setBFull(3);
    tankConfigController().setAHalf(true);
    for (bool dark : {false, true}) {
        VyrelThemeScope::instance().setTheme(KorvalineVyrelTheme::resolve(dark));
        QWidget window;
        // The window paints its own background, which shows in the margin around the panel.
        window.setAutoFillBackground(true);
        auto *panel = new TankConfiguratorVisualizerPanel(true, &window);
        window.resize(800, 540);
        // Margins of 16 on both sides of 768 fill the window's width of 800.
        panel->setGeometry(16, 16, 768, 510);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.grab().save(QDir(dir).filePath(dark ? QStringLiteral("configurator-drawing-dark.png")
                                                   : QStringLiteral("configurator-drawing-light.png")));
    }
    const QByteArray jpeg = resultOf(ConfiguratorShareImageService().captureJpeg({}, 360));
    QFile file(QDir(dir).filePath(QStringLiteral("configurator-share.jpg")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(jpeg);
}
