/*
 * Runs the whole KorvalineApp and checks that theme and language changes made in AppSettings reach
 * a screen that is already open. The fixture gives the settings and preferences singletons a
 * temporary directory, so the test starts from fresh state.
 */
#include "core/stores/app_settings.h"
#include "core/stores/local_preferences.h"
#include "ui/application/korvaline_app.h"
#include "ui/navigation/app_navigator.h"
#include "ui/navigation/navigation_service.h"
#include "ui/theme/app_surface_colors.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ui;

namespace {

class KorvalineAppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The preferences move to the new directory first, so the settings instance created next
        // already finds them there.
        LocalPreferences::resetInstanceForTesting(preferencesDir_.path());
        AppSettings::resetInstanceForTesting();
    }
    void TearDown() override
    {
        // Reverse order of SetUp; the directory itself is removed later, with the fixture.
        AppSettings::resetInstanceForTesting();
        LocalPreferences::resetInstanceForTesting();
    }

    QTemporaryDir preferencesDir_;
};

TEST_F(KorvalineAppTest, ThemeAndLanguageChangesReachTheScreensWithoutARestart)
{
    AppSettings &settings = AppSettings::instance();
    // Fixed before the app is built, so that the later switches to dark and German are real
    // changes.
    settings.setThemeMode(AppSettings::ThemeMode::Light);
    settings.setLocale(QStringLiteral("en"));
    KorvalineApp app;
    app.resize(800, 600);
    app.show();
    QWidget *frame = app.themeWrapper();
    auto *screen = frame->findChild<QWidget *>(QStringLiteral("HomePlaceholder"));
    ASSERT_NE(screen, nullptr) << "the home page sits in the root navigator";
    EXPECT_TRUE(frame->isAncestorOf(NavigationService::navigator()));
    EXPECT_FALSE(frame->property("isDark").toBool());

    settings.setThemeMode(AppSettings::ThemeMode::Dark);
    // The same pointer proves that the frame was not rebuilt, which would have destroyed the
    // screen found above.
    EXPECT_EQ(app.themeWrapper(), frame) << "restyled in place, so the screens keep their state";
    EXPECT_TRUE(frame->property("isDark").toBool());
    EXPECT_EQ(screen->palette().color(QPalette::Window), AppSurfaceColors::pageColor(true));

    settings.setLocale(QStringLiteral("de"));
    EXPECT_EQ(frame->locale().language(), QLocale::German);
    EXPECT_EQ(screen->locale().language(), QLocale::German);

    settings.setThemeMode(AppSettings::ThemeMode::Light);
    EXPECT_EQ(screen->palette().color(QPalette::Window), AppSurfaceColors::pageColor(false));
}

} // namespace
