/*
 * Drives the change-password and password-reset pages in a navigator window with simulated keys
 * and clicks, then reads back field errors, button state, toasts and the number of routes. Results
 * that depend on a request are waited for before they are checked. The tests on PasswordPagesTest
 * get their back end and language from the fixture; the last one runs without a back end and
 * therefore sets up and puts back its own preferences.
 */
#include "common/inputs/app_labeled_text_field.h"
#include "common/widgets/app_loading_primary_button.h"
#include "core/localization/label_translation.h"
#include "core/services/app_version_service.h"
#include "features/auth/controllers/change_password_controller.h"
#include "features/auth/controllers/session_controller.h"
#include "features/auth/pages/change_password_page.h"
#include "features/auth/pages/forgot_password_page.h"
#include "features/auth/widgets/auth_form_input_group.h"
#include "features/auth/widgets/auth_loading_primary_button.h"
#include "features/auth/widgets/change_password_form.h"
#include "features/auth/widgets/forgot_password_form.h"
#include "tests/common/widget_test_support.h"
#include "tests/features/auth/ui/password_pages_fixture.h"

#include <QLineEdit>

namespace accounts {
namespace {

QString t(const char *key) { return LabelTranslation::translate(QString::fromLatin1(key)); }

// No value means that the field shows no error at all.
std::optional<QString> shownError(AppLabeledTextField *field) { return field->displayedError(); }

TEST_F(PasswordPagesTest, TheChangeFormChecksTouchedFieldsAsTheyChangeAndEnablesTheButtonOnlyWhenItMaySend)
{
    // No account is registered for this test: the form's own rules and the loading flag decide
    // everything checked here.
    NavigatorWindow window(new ChangePasswordPage);
    auto *page = window.find<ChangePasswordPage>();
    ChangePasswordForm *form = page->form();
    AppLoadingPrimaryButton *button = form->submitButton();
    EXPECT_FALSE(button->isEnabled());
    EXPECT_FALSE(button->hasFocus());
    // Nothing is shown before the user has typed.
    EXPECT_EQ(shownError(form->currentPasswordField()), std::nullopt);
    EXPECT_EQ(shownError(form->confirmPasswordField()), std::nullopt);
    for (AppLabeledTextField *field : form->fields()) {
        EXPECT_EQ(field->editor()->echoMode(), QLineEdit::Password);
        EXPECT_EQ(field->effectiveAutofillHints(), QStringList{QStringLiteral("password")});
    }

    type(form->currentPasswordField(), QStringLiteral("old-pass"));
    type(form->newPasswordField(), QStringLiteral("abcde"));
    // Five characters are one short of the minimum of six. The confirmation is still empty and so
    // differs, but it has not been touched and stays silent.
    EXPECT_EQ(shownError(form->newPasswordField()), t("password_min_length"));
    EXPECT_EQ(shownError(form->confirmPasswordField()), std::nullopt);
    type(form->confirmPasswordField(), QStringLiteral("abcde"));
    // The two entries now match, so it is the length rule alone that keeps the button off.
    EXPECT_FALSE(button->isEnabled());

    // A sixth character in the new password enables nothing until the confirmation follows;
    // the confirmation is checked again when the new password changes.
    type(form->newPasswordField(), QStringLiteral("abcdef"));
    EXPECT_EQ(shownError(form->newPasswordField()), std::nullopt);
    // The confirmation still holds "abcde" against the new "abcdef", and its error appears
    // although only the other field was edited.
    EXPECT_EQ(shownError(form->confirmPasswordField()), t("password_mismatch"));
    EXPECT_FALSE(button->isEnabled());
    type(form->confirmPasswordField(), QStringLiteral("abcdef"));
    EXPECT_EQ(shownError(form->confirmPasswordField()), std::nullopt);
    EXPECT_TRUE(button->isEnabled());

    // Emptied fields ask to be filled; a new password equal to the current one keeps it off.
    type(form->confirmPasswordField(), QString());
    EXPECT_EQ(shownError(form->confirmPasswordField()), t("required_field"));
    EXPECT_FALSE(button->isEnabled());
    type(form->newPasswordField(), QStringLiteral("old-pass"));
    type(form->confirmPasswordField(), QStringLiteral("old-pass"));
    // "old-pass" is long enough and confirmed, so no error is shown on the field; the disabled
    // button is the only sign that it equals the current password.
    EXPECT_EQ(shownError(form->newPasswordField()), std::nullopt);
    EXPECT_FALSE(button->isEnabled());

    // The button follows the authentication controller's busy flag.
    type(form->newPasswordField(), QStringLiteral("abcdef"));
    type(form->confirmPasswordField(), QStringLiteral("abcdef"));
    EXPECT_TRUE(button->isEnabled());
    // The field contents stay valid throughout, so ending the loading state brings the button back
    // without any retyping.
    form->setLoading(true);
    EXPECT_FALSE(button->isEnabled());
    form->setLoading(false);
    EXPECT_TRUE(button->isEnabled());
}

TEST_F(PasswordPagesTest, TheChangePageTellsAWrongCurrentPasswordKeepsTheFieldsAndClosesAfterAChange)
{
    const auto [firm, founder] = registerFirm(QStringLiteral("owner@firm.test"));
    // The page changes the password of the signed-in user, so the owner has to be signed in
    // through the controller before it opens.
    succeed(controller().signIn(QStringLiteral("owner@firm.test"), QString::fromLatin1(kPassword)));
    ASSERT_TRUE(controller().isSignedIn());

    // A plain widget is the first route. The change page becomes the second, so a count of one
    // later means that it has closed.
    auto *home = new QWidget;
    NavigatorWindow window(home);
    ChangePasswordPage::open(home);
    ASSERT_TRUE(testsupport::waitUntil([&] { return window.navigator->findChild<ChangePasswordPage *>() != nullptr; }));
    auto *page = window.navigator->findChild<ChangePasswordPage *>();
    ChangePasswordForm *form = page->form();
    // "wrong-pass" meets the form's own rules and lets it be sent; the refusal can then only come
    // from the back end.
    type(form->currentPasswordField(), QStringLiteral("wrong-pass"));
    type(form->newPasswordField(), QStringLiteral("n3w-secret"));
    type(form->confirmPasswordField(), QStringLiteral("n3w-secret"));
    // Enter in the last field sends, as the button does.
    QTest::keyClick(form->confirmPasswordField()->editor(), Qt::Key_Return);
    ASSERT_TRUE(testsupport::waitUntil([&] { return currentToastText() == t("change_password_error_wrong_current"); }));
    // The new password survives the failure, which is why the retry below types only the current
    // one again.
    EXPECT_EQ(form->newPasswordField()->text(), QStringLiteral("n3w-secret"));
    EXPECT_FALSE(page->isSubmitting());
    EXPECT_FALSE(controller().isLoading());

    type(form->currentPasswordField(), QString::fromLatin1(kPassword));
    QTest::mouseClick(form->submitButton(), Qt::LeftButton);
    // The page closes itself after success, so page and form must not be used from here on.
    ASSERT_TRUE(testsupport::waitUntil([&] { return window.navigator->routes().size() == 1; }));
    EXPECT_EQ(currentToastText(), t("change_password_success"));
    // Signing out and in again with the new password shows that the back end took the change and
    // not just the page. An empty failure text means success.
    QCoro::waitFor(auth()->signOut());
    EXPECT_EQ(failureText(auth()->signInWithEmailAndPassword(QStringLiteral("owner@firm.test"), QStringLiteral("n3w-secret"))), QString());
}

TEST_F(PasswordPagesTest, TheResetPageChecksOnlyOnSendAndKeepsItsTextWhenTheRequestFails)
{
    NavigatorWindow window(new QWidget);
    // With a plain root below it, the page is the second route, and a count of two after the
    // failure shows that it stayed open.
    window.navigator->push(new AppPageRoute([] { return new ForgotPasswordPage; }), false);
    auto *page = window.navigator->findChild<ForgotPasswordPage *>();
    ASSERT_NE(page, nullptr);
    AppLabeledTextField *email = page->form()->inputs()->fields().first();
    EXPECT_FALSE(page->form()->submitButton()->hasFocus());

    // Typing shows nothing; sending an invalid address shows the rule and sends nothing.
    type(email, QStringLiteral("not-an-address"));
    EXPECT_EQ(shownError(email), std::nullopt);
    QTest::keyClick(email->editor(), Qt::Key_Return);
    // The error appears without waiting because the form's check runs before any request is
    // started.
    EXPECT_TRUE(shownError(email).has_value());
    EXPECT_FALSE(page->isSubmitting());

    // The back end refuses after five mails an hour to one address: the generic failure, and
    // the page stays with its text. A second press while one runs is ignored.
    const QString address = QStringLiteral("nobody@firm.test");
    type(email, address);
    // These five requests use up the allowance, so the one the page sends is the sixth. No account
    // is created for the address here, and the five still succeed.
    for (int i = 0; i < 5; ++i)
        succeed(auth()->sendPasswordResetEmail(address));
    QTest::mouseClick(page->form()->submitButton(), Qt::LeftButton);
    // The flag is already set when the click returns, before any answer can be handled; that is
    // what lets the page ignore the second press.
    EXPECT_TRUE(page->isSubmitting());
    QTest::mouseClick(page->form()->submitButton(), Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !page->isSubmitting(); }));
    EXPECT_EQ(currentToastText(), t("forgot_password_error_generic"));
    EXPECT_EQ(window.navigator->routes().size(), 2);
    EXPECT_EQ(email->text(), address);
}

// A plain TEST is used because the fixture would bring up a back end, and this case needs the
// bootstrap in its reset state.
TEST(PasswordPagesLocalOnlyTest, WithoutTheBackEndTheResetPageSaysItIsUnavailable)
{
    QTemporaryDir dir;
    LocalPreferences::resetInstanceForTesting(dir.filePath(QStringLiteral("prefs")));
    FirebaseBootstrap::resetForTesting();
    LabelTranslation::setCurrentLanguage(QStringLiteral("en"));
    {
        // The inner block destroys the window and its page before the preferences are reset below.
        NavigatorWindow window(new QWidget);
        window.navigator->push(new AppPageRoute([] { return new ForgotPasswordPage; }), false);
        auto *page = window.navigator->findChild<ForgotPasswordPage *>();
        ASSERT_NE(page, nullptr);
        type(page->form()->inputs()->fields().first(), QStringLiteral("owner@firm.test"));
        QTest::mouseClick(page->form()->submitButton(), Qt::LeftButton);
        ASSERT_TRUE(testsupport::waitUntil([&] { return !page->isSubmitting(); }));
        // A valid address is sent, so the message is about the missing back end and not about the
        // input.
        EXPECT_EQ(currentToastText(), t("forgot_password_unavailable"));
        EXPECT_EQ(window.navigator->routes().size(), 2);
    }
    // The preferences let go of the temporary folder before dir deletes it at the end of the test.
    LocalPreferences::resetInstanceForTesting();
}

} // namespace
} // namespace accounts
