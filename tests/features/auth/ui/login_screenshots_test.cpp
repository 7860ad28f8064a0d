/*
 * Renders the sign-in page, the sign-in page with a session notice set, and the password-reset
 * page to PNG files, once in light and once in dark. The test sets the process-wide state first,
 * then hands a page factory to capture, which switches the theme, builds the page, waits and saves
 * the grab. The notice store is filled or cleared before each capture, since the page is only
 * built inside it.
 */
#include "core/localization/label_translation.h"
#include "core/services/app_version_service.h"
#include "features/auth/controllers/session_revocation_notice_store.h"
#include "features/auth/pages/forgot_password_page.h"
#include "features/auth/pages/login_page.h"
#include "tests/common/widget_test_support.h"
#include "tests/features/auth/accounts_fixture.h"
#include "ui/theme/app_font_loader.h"
#include "ui/theme/korvaline_vyrel_theme.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QDir>

namespace accounts {
namespace {

// Not a check: renders the sign-in and password-reset pages for review and for the README.
// Run with --gtest_also_run_disabled_tests and KORVALINE_SCREENSHOT_DIR set.
class LoginScreenshots : public AccountsFixture {
protected:
    // The page comes as a factory, so it is built after the theme has been switched and starts out
    // in it.
    void capture(const QString &name, bool dark, const std::function<QWidget *()> &page)
    {
        AppSettings::instance().setThemeMode(dark ? AppSettings::ThemeMode::Dark
                                                  : AppSettings::ThemeMode::Light);
        VyrelThemeScope::instance().setTheme(KorvalineVyrelTheme::resolve(dark));
        NavigatorWindow window(page(), QSize(1280, 720));
        // The predicate never holds, so the full 400 ms pass and the page can settle before it is
        // grabbed.
        testsupport::waitUntil([] { return false; }, 400);
        // With dark set, "sign-in-1280x720" ends up as "sign-in-1280x720-dark.png".
        window.navigator->grab().save(
            QDir(dir_).filePath(name + (dark ? QStringLiteral("-dark") : QStringLiteral("-light"))
                                + QStringLiteral(".png")));
    }

    QString dir_ = qEnvironmentVariable("KORVALINE_SCREENSHOT_DIR");
};

TEST_F(LoginScreenshots, DISABLED_Capture)
{
    // An empty path would make QDir mean the working directory, and the pictures would land there.
    ASSERT_FALSE(dir_.isEmpty());
    AppFontLoader::ensureLoaded();
    AppSettings::instance().setLocale(QStringLiteral("en"));
    AppVersionService::setVersionForTesting(QStringLiteral("0.12.1"));
    for (bool dark : {false, true}) {
        SessionRevocationNoticeStore::instance().clear();
        capture(QStringLiteral("sign-in-1280x720"), dark, [] { return new LoginPage; });
        SessionRevocationNoticeStore::instance().set({SessionRevocationReason::otherDeviceLogin,
                                                      QStringLiteral("WORKSHOP-PC (Windows)"),
                                                      QStringLiteral("203.0.113.7")});
        capture(QStringLiteral("sign-in-banner-1280x720"), dark, [] { return new LoginPage; });
        SessionRevocationNoticeStore::instance().clear();
        capture(QStringLiteral("forgot-password-1280x720"), dark, [] { return new ForgotPasswordPage; });
    }
    // Theme mode and version outlive the test, so both are put back here.
    AppSettings::instance().setThemeMode(AppSettings::ThemeMode::System);
    AppVersionService::setVersionForTesting(std::nullopt);
}

} // namespace
} // namespace accounts
