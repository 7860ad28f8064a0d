/*
 * Saves pictures of the sign-in and password-reset pages in both themes, the sign-in page also
 * with a revocation banner, with its menus open and with keyboard focus. The settings, theme,
 * version and revocation notice are process-wide singletons or static state, so each test sets
 * them before it builds a page and puts the mode and version back at the end. Page pictures are
 * grabbed from the navigator, while open menus are taken from the screen.
 */
#include "common/widgets/app_icon_popup_menu_button.h"
#include "core/localization/label_translation.h"
#include "core/services/app_version_service.h"
#include "features/auth/controllers/session_revocation_notice_store.h"
#include "features/auth/pages/forgot_password_page.h"
#include "features/auth/pages/login_page.h"
#include "features/auth/widgets/auth_loading_primary_button.h"
#include "features/auth/widgets/login_form.h"
#include "tests/common/widget_test_support.h"
#include "tests/features/auth/accounts_fixture.h"
#include "ui/theme/app_font_loader.h"
#include "ui/theme/korvaline_vyrel_theme.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>

using namespace features;
using namespace features::auth;

namespace accounts {
namespace {

// The sign-in and password-reset pages, for review and for the README.
class LoginScreenshots : public AccountsFixture {
protected:
    // Takes a function rather than a page, so that the page is built after the theme is in place
    // and each picture gets its own. The window lasts for one call. "sign-in-1280x720" with dark
    // false becomes "sign-in-1280x720-light.png".
    void capture(const QString &name, bool dark, const std::function<QWidget *()> &page)
    {
        AppSettings::instance().setThemeMode(dark ? AppSettings::ThemeMode::Dark
                                                  : AppSettings::ThemeMode::Light);
        VyrelThemeScope::instance().setTheme(KorvalineVyrelTheme::resolve(dark));
        NavigatorWindow window(page(), QSize(1280, 720));
        // Waits the full 400 ms, since the condition never holds, to let the page settle before it
        // is grabbed.
        testsupport::waitUntil([] { return false; }, 400);
        window.navigator->grab().save(
            QDir(dir_).filePath(name + (dark ? QStringLiteral("-dark") : QStringLiteral("-light"))
                                + QStringLiteral(".png")));
    }

    // Read as the fixture is constructed; empty when the variable is unset, which each test
    // rejects first.
    QString dir_ = qEnvironmentVariable("KORVALINE_SCREENSHOT_DIR");
};

TEST_F(LoginScreenshots, Capture)
{
    ASSERT_FALSE(dir_.isEmpty());
    AppFontLoader::ensureLoaded();
    AppSettings::instance().setLocale(QStringLiteral("en"));
    // A fixed version keeps the pictures the same from one release to the next.
    AppVersionService::setVersionForTesting(QStringLiteral("0.12.1"));
    for (bool dark : {false, true}) {
        // The notice is shared state: it is cleared for the plain page, set before the banner page
        // is built, and cleared again before the reset page. Without this first clear, a notice
        // left by an earlier test could show in the plain picture.
        SessionRevocationNoticeStore::instance().clear();
        capture(QStringLiteral("sign-in-1280x720"), dark, [] { return new LoginPage; });
        SessionRevocationNoticeStore::instance().set({SessionRevocationReason::otherDeviceLogin,
                                                      QStringLiteral("WORKSHOP-PC (Windows)"),
                                                      QStringLiteral("203.0.113.7")});
        capture(QStringLiteral("sign-in-banner-1280x720"), dark, [] { return new LoginPage; });
        SessionRevocationNoticeStore::instance().clear();
        capture(QStringLiteral("forgot-password-1280x720"), dark, [] { return new ForgotPasswordPage; });
    }
    // These run only when the test reaches its end; a failed assertion above returns before them.
    AppSettings::instance().setThemeMode(AppSettings::ThemeMode::System);
    AppVersionService::setVersionForTesting(std::nullopt);
}

// The language and theme menus as a window system without a compositor draws them (run under
// Xvfb with QT_QPA_PLATFORM=xcb: the menus are windows of their own, so the screen is captured,
// not the page), and keyboard focus on the sign-in page's menu and primary buttons.
TEST_F(LoginScreenshots, CaptureMenusAndKeyboardFocus)
{
    ASSERT_FALSE(dir_.isEmpty());
    AppFontLoader::ensureLoaded();
    AppSettings::instance().setLocale(QStringLiteral("en"));
    AppVersionService::setVersionForTesting(QStringLiteral("0.12.1"));
    SessionRevocationNoticeStore::instance().clear();
    const auto file = [this](const QString &name, bool dark) {
        return QDir(dir_).filePath(name + (dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png")));
    };
    for (bool dark : {false, true}) {
        AppSettings::instance().setThemeMode(dark ? AppSettings::ThemeMode::Dark : AppSettings::ThemeMode::Light);
        VyrelThemeScope::instance().setTheme(KorvalineVyrelTheme::resolve(dark));
        // Kept as a pointer because the buttons and the form are looked up on it after the window
        // has taken it.
        auto *page = new LoginPage;
        NavigatorWindow window(page, QSize(1280, 720));
        // Puts the window at the screen's corner, so that the area copied from the screen below
        // lies within it.
        window.navigator->move(0, 0);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.navigator.get()));
        testsupport::waitUntil([] { return false; }, 400);

        // The theme menu comes first, and its button is also the one pictured with focus before
        // its menu opens. Each theme thus yields four files: the focused menu button, the two
        // menus and the focused primary button.
        for (const char *name : {"loginThemeMenu", "loginLanguageMenu"}) {
            auto *button = page->findChild<AppIconPopupMenuButton *>(QString::fromLatin1(name));
            ASSERT_TRUE(button);
            // The tab reason makes this count as keyboard focus, which a style can draw
            // differently from focus given by a click.
            button->setFocus(Qt::TabFocusReason);
            if (QByteArray(name) == "loginThemeMenu")
                window.navigator->grab().save(file(QStringLiteral("sign-in-focus-menu-button"), dark));
            // Return goes to the focused button, so the menu is opened by the keyboard path and
            // not by a direct call.
            QTest::keyClick(button, Qt::Key_Return);
            ASSERT_TRUE(button->isMenuOpen());
            // An open menu may not be on the screen yet, and a copy of the screen would then miss
            // it.
            ASSERT_TRUE(QTest::qWaitForWindowExposed(button->menu()));
            testsupport::waitUntil([] { return false; }, 400);
            const QRect area = window.navigator->frameGeometry();
            // Window id 0 means the whole screen, so the rectangle is in screen coordinates. It is
            // the page window's frame; a part of a menu that reached beyond it would be cut off.
            QGuiApplication::primaryScreen()
                ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                .save(file(QByteArray(name) == "loginThemeMenu" ? QStringLiteral("menu-theme")
                                                                : QStringLiteral("menu-language"),
                           dark));
            // Closed before the next turn, or this menu would still be on the screen when the next
            // one is captured.
            button->menu()->hide();
        }
        // Both menus are hidden by now, and moving the focus here takes it from the language
        // button.
        page->form()->submitButton()->setFocus(Qt::TabFocusReason);
        testsupport::waitUntil([] { return false; }, 200);
        window.navigator->grab().save(file(QStringLiteral("sign-in-focus-primary-button"), dark));
    }
    AppSettings::instance().setThemeMode(AppSettings::ThemeMode::System);
    AppVersionService::setVersionForTesting(std::nullopt);
}

} // namespace
} // namespace accounts
