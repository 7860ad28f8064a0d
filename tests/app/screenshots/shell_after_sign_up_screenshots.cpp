/*
 * Signs a new founder up through the screens and saves a picture of the shell in light and then
 * dark to the folder KORVALINE_SCREENSHOT_DIR names.
 */
#include "core/stores/app_settings.h"
#include "tests/app/sign_in_flow_fixture.h"
#include "ui/theme/app_font_loader.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

// The shell a new firm's founder lands in, after signing up through the screens.
TEST_F(SignInFlowTest, CaptureTheShellAfterSignUp)
{
    const QString dir = qEnvironmentVariable("KORVALINE_SCREENSHOT_DIR");
    ASSERT_FALSE(dir.isEmpty());
    AppFontLoader::ensureLoaded();
    ASSERT_NO_FATAL_FAILURE(signUpThroughTheScreens(QSize(1280, 720)));
    ASSERT_TRUE(arriveAt<AppShellPage>());
    for (const bool dark : {false, true}) {
        AppSettings::instance().setThemeMode(dark ? AppSettings::ThemeMode::Dark : AppSettings::ThemeMode::Light);
        // The condition never holds, so this is a fixed wait of 700 ms before the picture.
        testsupport::waitUntil([] { return false; }, 700);
        navigator->grab().save(QDir(dir).filePath(dark ? QStringLiteral("shell-after-sign-up-dark.png")
                                                       : QStringLiteral("shell-after-sign-up-light.png")));
    }
    // The settings instance is shared, so it must not stay dark.
    AppSettings::instance().setThemeMode(AppSettings::ThemeMode::System);
}

} // namespace
