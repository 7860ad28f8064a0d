/*
 * Renders the sign-up and email verification pages at 1280x720 in both themes. Each picture gets
 * its own window and root navigator, onto which one route is pushed, and the window is drawn into
 * an image after a short wait.
 */
#include "features/auth/pages/sign_up_page.h"
#include "features/auth/pages/verify_email_page.h"
#include "tests/features/auth/ui/sign_up_flow_fixture.h"
#include "ui/navigation/app_root_navigator.h"
#include "ui/theme/app_font_loader.h"
#include "ui/theme/korvaline_vyrel_theme.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QVBoxLayout>

using namespace features;
using namespace features::auth;

namespace {

// The sign-up and verification pages, for the README's screenshots.
class SignUpScreenshots : public SignUpFlowFixture {
protected:
    // The route comes from a function, so it is made only after the theme is set and the navigator
    // exists.
    void capture(const QString &name, bool dark, const std::function<AppRoute *()> &route)
    {
        VyrelThemeScope::instance().setTheme(KorvalineVyrelTheme::resolve(dark));
        // On the stack, so the window and the children it owns are gone before the next picture.
        QWidget window;
        window.resize(1280, 720);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        AppNavigator *pages = createRootNavigator(&window);
        layout->addWidget(pages);
        pages->push(route(), false);
        window.show();
        // The condition never holds, so this waits the full 300 ms.
        testsupport::waitUntil([] { return false; }, 300);
        // Rendered rather than grabbed: the offscreen window's backing store does not hold the
        // parts that the scroll body leaves to the page beneath it.
        QImage image(window.size(), QImage::Format_ARGB32);
        // A new QImage has undefined contents, so whatever the window leaves unpainted must be
        // given a value first.
        image.fill(Qt::transparent);
        window.render(&image);
        image.save(QDir(dir_).filePath(name + (dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png"))));
    }

    QString dir_ = qEnvironmentVariable("KORVALINE_SCREENSHOT_DIR");
};

TEST_F(SignUpScreenshots, Capture)
{
    // Fails at once when no directory was given.
    ASSERT_FALSE(dir_.isEmpty());
    AppFontLoader::ensureLoaded();
    for (bool dark : {false, true}) {
        capture(QStringLiteral("sign-up-1280x720"), dark, [] { return makeSignUpRoute(); });
        capture(QStringLiteral("verify-email-1280x720"), dark,
                [] { return makeVerifyEmailRoute(QStringLiteral("founder@example.com")); });
    }
    // The loop ends on dark; light is put back because the theme scope is shared.
    VyrelThemeScope::instance().setTheme(KorvalineVyrelTheme::resolve(false));
}

} // namespace
