/*
 * Checks that the four signed-out pages follow a change of language and theme while they are open.
 * For each page the test remembers the widget that shows a known text, switches to Turkish and
 * dark and back again, and compares the widget's pointer, the page colour and the typed text after
 * the switches. The showing helper finds the widget by its visible text. Locale and theme mode are
 * process-wide, so each round sets both before it builds its page.
 */
#include "common/inputs/app_labeled_text_field.h"
#include "core/localization/label_translation.h"
#include "core/stores/app_settings.h"
#include "features/auth/pages/forgot_password_page.h"
#include "features/auth/pages/login_page.h"
#include "features/auth/pages/sign_up_page.h"
#include "features/auth/pages/verify_email_page.h"
#include "tests/common/widget_test_support.h"
#include "tests/features/auth/accounts_fixture.h"
#include "ui/theme/app_surface_colors.h"
#include "ui/theme/korvaline_vyrel_theme.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>

#include <functional>

using namespace features;
using namespace features::auth;

namespace accounts {
namespace {

// The widget of `root` that shows `text`, a label or a button; null when none does.
QWidget *showing(QWidget *root, const QString &text)
{
    // isVisibleTo asks whether the widget would show if root did, so hidden widgets with the same
    // text are passed over. Labels are searched before buttons and win when both carry the text.
    for (QLabel *label : root->findChildren<QLabel *>())
        if (label->isVisibleTo(root) && label->text() == text)
            return label;
    for (QAbstractButton *button : root->findChildren<QAbstractButton *>())
        if (button->isVisibleTo(root) && button->text() == text)
            return button;
    return nullptr;
}

class SignedOutLookTest : public AccountsFixture {};

// A switch of language or theme while a signed-out page is open relabels and repaints the very
// widgets on screen: nothing is rebuilt, so what the user typed stays where it was.
TEST_F(SignedOutLookTest, PagesRelabelAndRepaintInPlace)
{
    struct Case {
        const char *name;
        // A factory, so that each page is built only after its round has set English and light.
        std::function<QWidget *()> page;
        QString key; // a text the page shows
    };
    const Case cases[] = {
        {"sign-in", [] { return new LoginPage; }, QStringLiteral("login_submit")},
        {"password reset", [] { return new ForgotPasswordPage; }, QStringLiteral("forgot_password_title")},
        {"sign-up", [] { return new SignUpPage; }, QStringLiteral("sign_up_title")},
        {"verification", [] { return new VerifyEmailPage(QStringLiteral("ada@example.com")); },
         QStringLiteral("verify_email_continue")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AppSettings::instance().setLocale(QStringLiteral("en"));
        AppSettings::instance().setThemeMode(AppSettings::ThemeMode::Light);
        QWidget *page = c.page();
        NavigatorWindow window(page, QSize(1000, 700));
        const QString english = LabelTranslation::translate(c.key, QStringLiteral("en"));
        const QString turkish = LabelTranslation::translate(c.key, QStringLiteral("tr"));
        // If both languages had the same text, the relabel check below would pass without anything
        // having changed.
        ASSERT_NE(english, turkish);
        // The pointer is kept because later checks compare identity: a rebuilt page would show the
        // right text on another widget.
        QWidget *shown = showing(page, english);
        ASSERT_NE(shown, nullptr);
        // Stays null for a page without a text field, and the check of the typed text is then
        // skipped.
        QLineEdit *editor = nullptr;
        if (auto *field = page->findChild<AppLabeledTextField *>()) {
            editor = field->editor();
            editor->setText(QStringLiteral("typed@example.com"));
        }
        // A corner of the page shows the page colour.
        auto corner = [&] { return window.navigator->grab().toImage().pixelColor(2, 690).rgb(); };
        // The point is 2 pixels from the left and 10 from the bottom of the 1000 × 700 window.
        // Each call grabs anew, so it sees the colours of that moment.
        EXPECT_EQ(corner(), AppSurfaceColors::pageColor(false).rgb());

        AppSettings::instance().setLocale(QStringLiteral("tr"));
        // Finding the Turkish text on the same pointer shows both that the text changed and that
        // the widget did not.
        EXPECT_EQ(showing(page, turkish), shown);
        AppSettings::instance().setThemeMode(AppSettings::ThemeMode::Dark);
        EXPECT_TRUE(VyrelThemeScope::isDark());
        EXPECT_EQ(corner(), AppSurfaceColors::pageColor(true).rgb());
        if (editor) {
            EXPECT_EQ(editor->text(), QStringLiteral("typed@example.com"));
        }

        AppSettings::instance().setLocale(QStringLiteral("en"));
        AppSettings::instance().setThemeMode(AppSettings::ThemeMode::Light);
        // The way back is checked as well, so a page that could change only once would fail.
        EXPECT_EQ(showing(page, english), shown);
        EXPECT_EQ(corner(), AppSurfaceColors::pageColor(false).rgb());
    }
    AppSettings::instance().setThemeMode(AppSettings::ThemeMode::System);
}

} // namespace
} // namespace accounts
