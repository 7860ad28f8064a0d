/*
 * Saves the change-password page at 1280x720 twice per theme, light first: once untouched and once
 * with a confirmation that does not match. The theme is set before the page is built, and the
 * files go to the directory named by an environment variable.
 */
#include "core/stores/app_settings.h"
#include "features/auth/pages/change_password_page.h"
#include "features/auth/widgets/change_password_form.h"
#include "tests/common/widget_test_support.h"
#include "tests/features/auth/ui/password_pages_fixture.h"
#include "ui/theme/app_font_loader.h"
#include "ui/theme/korvaline_vyrel_theme.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QDir>

namespace accounts {
namespace {

// The change-password page, empty and with a mismatched confirmation, for review.
TEST_F(PasswordPagesTest, CaptureChangePassword)
{
    const QString dir = qEnvironmentVariable("KORVALINE_SCREENSHOT_DIR");
    // Without a directory the test fails here, before any setting is changed.
    ASSERT_FALSE(dir.isEmpty());
    AppFontLoader::ensureLoaded();
    AppSettings::instance().setLocale(QStringLiteral("en"));
    for (bool dark : {false, true}) {
        AppSettings::instance().setThemeMode(dark ? AppSettings::ThemeMode::Dark : AppSettings::ThemeMode::Light);
        VyrelThemeScope::instance().setTheme(KorvalineVyrelTheme::resolve(dark));
        const QString suffix = dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png");
        // A new page for each theme, so the text typed in the light pass is not in the dark pass's
        // first picture.
        NavigatorWindow window(new ChangePasswordPage, QSize(1280, 720));
        ChangePasswordForm *form = window.find<ChangePasswordPage>()->form();
        // The condition is never true, so this is a plain 400 ms of event processing.
        testsupport::waitUntil([] { return false; }, 400);
        window.navigator->grab().save(QDir(dir).filePath(QStringLiteral("change-password-1280x720") + suffix));
        type(form->currentPasswordField(), QStringLiteral("old-pass"));
        type(form->newPasswordField(), QStringLiteral("n3w-secret"));
        // One letter short of the new password: "n3w-secre" against "n3w-secret".
        type(form->confirmPasswordField(), QStringLiteral("n3w-secre"));
        form->confirmPasswordField()->editor()->clearFocus();
        testsupport::waitUntil([] { return false; }, 400);
        window.navigator->grab().save(QDir(dir).filePath(QStringLiteral("change-password-mismatch-1280x720") + suffix));
    }
    // The settings object outlives the test, so the forced mode is undone.
    AppSettings::instance().setThemeMode(AppSettings::ThemeMode::System);
}

} // namespace
} // namespace accounts
