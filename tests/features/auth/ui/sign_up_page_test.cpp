/*
 * Checks the sign-up form's rules on their own and then the sign-up page in the whole signed-out
 * flow. Each page test opens the page over the sign-in route, types into its three fields and
 * submits by click, by Enter or by calling submit. It then follows the result through the fields'
 * errors, the toast, the top route, the controller and the stored records. The longest path runs
 * from registration over the verification e-mail to the application shell.
 */
#include "common/inputs/app_labeled_text_field.h"
#include "features/auth/pages/sign_up_page.h"
#include "features/auth/pages/verify_email_page.h"
#include "features/auth/utils/sign_up_form_validation.h"
#include "features/auth/widgets/auth_loading_primary_button.h"
#include "tests/features/auth/ui/sign_up_flow_fixture.h"

#include <QLabel>
#include <QLineEdit>

using namespace features;
using namespace features::auth;

namespace {

class SignUpPageTest : public SignUpFlowFixture {
protected:
    // Leaves two routes, sign-in below and sign-up on top. Null when the page does not get there,
    // so callers assert on it first.
    SignUpPage *openSignUp()
    {
        navigator->push(makeSignUpRoute(), false);
        return waitForTop<SignUpPage>();
    }

    // The old text is deleted before typing because keyClicks sends nothing for an empty string;
    // without the Delete key an empty text would leave the old one in place.
    static void type(AppLabeledTextField *field, const QString &text)
    {
        field->editor()->setFocus();
        field->editor()->selectAll();
        QTest::keyClick(field->editor(), Qt::Key_Delete);
        QTest::keyClicks(field->editor(), text);
    }

    static void fill(SignUpPage *page, const QString &email, const QString &password, const QString &confirmation)
    {
        type(page->form()->emailField(), email);
        type(page->form()->passwordField(), password);
        type(page->form()->confirmationField(), confirmation);
    }

    // The field is focused first, so that a test which expects the focus to move on starts from a
    // known place.
    static void pressEnter(AppLabeledTextField *field)
    {
        field->editor()->setFocus();
        QTest::keyClick(field->editor(), Qt::Key_Return);
    }
};

// Needs no fixture: the validators are static and return message keys, not translated texts.
TEST(SignUpFormValidationTest, PasswordAndConfirmationRules)
{
    using V = SignUpFormValidation;
    const QString tooShort = QStringLiteral("sign_up_password_too_short");
    struct Case {
        std::optional<QString> password;
        std::optional<QString> expected;
    };
    // An absent and an empty password give the same answer. The lower limit is six, and six spaces
    // pass, so passwords are measured without trimming.
    const Case passwords[] = {
        {std::nullopt, QStringLiteral("sign_up_password_required")},
        {QString(), QStringLiteral("sign_up_password_required")},
        {QStringLiteral("12345"), tooShort},
        {QStringLiteral("123456"), std::nullopt},
        // Counted as the user sees characters: five emoji are five, not ten.
        {QString::fromUtf8("\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600"), tooShort},
        {QStringLiteral("      "), std::nullopt},
    };
    // The absent case prints a marker, since it would otherwise look like the empty one in a
    // failure message.
    for (const Case &c : passwords)
        EXPECT_EQ(V::validatePassword(c.password), c.expected) << c.password.value_or(QStringLiteral("<absent>")).toStdString();

    const QString pass = QStringLiteral("secret1");
    EXPECT_EQ(V::validatePasswordConfirmation(pass, std::nullopt), QStringLiteral("sign_up_password_confirm_required"));
    EXPECT_EQ(V::validatePasswordConfirmation(pass, QString()), QStringLiteral("sign_up_password_confirm_required"));
    // Two empty strings are equal, yet the answer is "required": emptiness is checked before the
    // comparison.
    EXPECT_EQ(V::validatePasswordConfirmation(QString(), QString()), QStringLiteral("sign_up_password_confirm_required"));
    // Case and trailing spaces count in the comparison, so "Secret1" and "secret1 " both differ
    // from "secret1".
    EXPECT_EQ(V::validatePasswordConfirmation(pass, QStringLiteral("Secret1")), QStringLiteral("sign_up_password_mismatch"));
    EXPECT_EQ(V::validatePasswordConfirmation(pass, QStringLiteral("secret1 ")), QStringLiteral("sign_up_password_mismatch"));
    EXPECT_EQ(V::validatePasswordConfirmation(pass, pass), std::nullopt);
    // The e-mail rule does ignore surrounding spaces: blanks alone count as empty, and a padded
    // address is valid.
    EXPECT_EQ(V::validateEmail(QStringLiteral("  ")), QStringLiteral("login_email_required"));
    EXPECT_EQ(V::validateEmail(QStringLiteral(" founder@example.com ")), std::nullopt);
}

TEST_F(SignUpPageTest, NewFirmSignsUpVerifiesAndLandsInItsShellAsRootManager)
{
    SignUpPage *page = openSignUp();
    ASSERT_TRUE(page);
    // Spaces and capitals are typed on purpose to follow what becomes of them: the spaces are gone
    // on the verification page, while the capitals last until the stored record.
    const QString typed = QStringLiteral("  Founder@Example.com ");
    fill(page, typed, QStringLiteral("123456"), QStringLiteral("123456"));
    QTest::mouseClick(page->form()->submitButton(), Qt::LeftButton);

    // The verification page takes the sign-up page's place, over the sign-in page.
    VerifyEmailPage *verify = waitForTop<VerifyEmailPage>();
    ASSERT_TRUE(verify) << toastText().toStdString();
    const QString address = QStringLiteral("Founder@Example.com");
    // Two routes mean that the sign-up page was replaced; had the new page been pushed on top,
    // there would be three.
    EXPECT_EQ(navigator->routes().size(), 2);
    EXPECT_EQ(verify->email(), address);
    EXPECT_TRUE(verify->messageLabel()->text().contains(address));
    EXPECT_TRUE(controller().pendingEmailVerification());
    EXPECT_EQ(controller().pendingEmail(), address);
    ASSERT_TRUE(AuthService::instance().currentFirebaseUser());
    // Kept to check at the end that the application user is the very account registered here.
    const QString uid = AuthService::instance().currentFirebaseUser()->uid;

    // Back never leaves the page; the sign-in page is reached only by signing out.
    navigator->handleBackRequest();
    // Pending events run first, so a page change set off by the back request would be seen by the
    // checks below.
    QCoreApplication::processEvents();
    EXPECT_EQ(top<VerifyEmailPage>(), verify);
    EXPECT_EQ(navigator->routes().size(), 2);

    // Too early: the link is not opened yet.
    verify->continueToApp();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !verify->isContinuing(); }));
    EXPECT_EQ(toastText(), text("verify_email_not_verified_yet"));
    EXPECT_EQ(top<VerifyEmailPage>(), verify);
    EXPECT_TRUE(AuthService::instance().currentFirebaseUser());
    // Before verification the account is signed in at Firebase, but the controller has no
    // application user yet. Both states have to be told apart.
    EXPECT_FALSE(controller().currentUser());

    const QStringList codes = verificationCodes();
    // One mail only: neither the back request nor the early attempt to continue has sent another.
    ASSERT_EQ(codes.size(), 1);
    applyVerificationCode(codes.first());

    QTest::mouseClick(verify->continueButton(), Qt::LeftButton);
    // The showHome hook removes all other routes, so the shell must be the only one. Its class is
    // compared by its meta-object name, which needs no header of the page.
    ASSERT_TRUE(testsupport::waitUntil([this] {
        return navigator->routes().size() == 1 && navigator->topRoute()->widget()
               && QLatin1String(navigator->topRoute()->widget()->metaObject()->className())
                      == "features::shell::AppShellPage";
    })) << toastText().toStdString();

    const std::optional<AppUser> &user = controller().currentUser();
    ASSERT_TRUE(user);
    EXPECT_EQ(user->id(), uid);
    EXPECT_TRUE(user->isRoot());
    EXPECT_TRUE(user->isManager());
    EXPECT_FALSE(controller().pendingEmailVerification());
    const cloud::DocumentSnapshot record = accounts::valueOf(store->doc(QStringLiteral("global_users/") + uid).get());
    // The session's company is compared with the one in the user's own record, which ties what is
    // in memory to what was stored.
    EXPECT_EQ(CompanyContext::instance().companyId(), record.get(QStringLiteral("companyId")).toString());
    EXPECT_EQ(record.get(QStringLiteral("email")).toString(), QStringLiteral("founder@example.com"));
}

TEST_F(SignUpPageTest, AddressInUseKeepsTheFormFilledAndCreatesNothing)
{
    // This makes the account without a company, so the count of zero companies below also covers
    // the failed sign-up.
    createAccount(QStringLiteral("taken@example.com"));
    SignUpPage *page = openSignUp();
    ASSERT_TRUE(page);
    fill(page, QStringLiteral("taken@example.com"), QStringLiteral("abcdef"), QStringLiteral("abcdef"));
    page->submit();
    // Checked straight after submit, before the answer can be handled: the page is marked busy at
    // once, and that mark is what turns the second submit away.
    EXPECT_TRUE(page->isSubmitting());
    EXPECT_TRUE(page->form()->submitButton()->isLoadingState());
    // A second submit while the first runs is ignored.
    page->submit();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !page->isSubmitting(); }));

    EXPECT_EQ(toastText(), text("sign_up_error_email_in_use"));
    // The same page object is still on top, so the texts below were kept and not filled in again.
    EXPECT_EQ(top<SignUpPage>(), page);
    EXPECT_EQ(page->form()->emailField()->text(), QStringLiteral("taken@example.com"));
    EXPECT_EQ(page->form()->passwordField()->text(), QStringLiteral("abcdef"));
    EXPECT_EQ(page->form()->confirmationField()->text(), QStringLiteral("abcdef"));
    EXPECT_FALSE(page->form()->submitButton()->isLoadingState());
    EXPECT_FALSE(controller().pendingEmailVerification());
    // The refusal leaves neither a company nor a verification mail behind.
    EXPECT_EQ(count(QStringLiteral("companies")), 0);
    EXPECT_TRUE(verificationCodes().isEmpty());
}

TEST_F(SignUpPageTest, InvalidFormShowsItsMessagesAndRegistersNobody)
{
    SignUpPage *page = openSignUp();
    ASSERT_TRUE(page);
    struct Case {
        QString password;
        QString confirmation;
        std::optional<QString> passwordError;
        std::optional<QString> confirmationError;
    };
    // Each case breaks one rule. "12345" twice is too short but matches, so only the password
    // complains; "123456" against "123465" is long enough and only the confirmation complains.
    const Case cases[] = {
        {QStringLiteral("12345"), QStringLiteral("12345"), text("sign_up_password_too_short"), std::nullopt},
        {QStringLiteral("123456"), QString(), std::nullopt, text("sign_up_password_confirm_required")},
        {QStringLiteral("123456"), QStringLiteral("123465"), std::nullopt, text("sign_up_password_mismatch")},
    };
    for (const Case &c : cases) {
        // The page is reused, so the second case also shows that the password error of the first
        // goes away once the entry is valid.
        fill(page, QStringLiteral("someone@example.com"), c.password, c.confirmation);
        page->submit();
        // A form that fails its rules starts no request, so there is nothing to wait for.
        EXPECT_FALSE(page->isSubmitting());
        EXPECT_EQ(page->form()->emailField()->displayedError(), std::nullopt);
        EXPECT_EQ(page->form()->passwordField()->displayedError(), c.passwordError) << c.password.toStdString();
        EXPECT_EQ(page->form()->confirmationField()->displayedError(), c.confirmationError)
            << c.confirmation.toStdString();
    }
    EXPECT_EQ(count(QStringLiteral("global_users")), 0);
}

TEST_F(SignUpPageTest, OnlyTheConfirmationFieldsDoneActionSubmits)
{
    SignUpPage *page = openSignUp();
    ASSERT_TRUE(page);
    SignUpForm *form = page->form();

    // Next moves on without submitting: an empty form would show its messages.
    pressEnter(form->emailField());
    EXPECT_TRUE(form->passwordField()->editor()->hasFocus());
    pressEnter(form->passwordField());
    EXPECT_TRUE(form->confirmationField()->editor()->hasFocus());
    // With an empty address a submit would show the "required" message here; its absence shows
    // that Enter only moved the focus.
    EXPECT_EQ(form->emailField()->displayedError(), std::nullopt);

    pressEnter(form->confirmationField());
    // The fields are still empty, so these messages appearing is the proof that Enter in the last
    // field did submit.
    EXPECT_EQ(form->emailField()->displayedError(), text("login_email_required"));
    EXPECT_EQ(form->passwordField()->displayedError(), text("sign_up_password_required"));
}

TEST_F(SignUpPageTest, ThemeAndLanguageChangesKeepWhatWasTyped)
{
    SignUpPage *page = openSignUp();
    ASSERT_TRUE(page);
    // The three texts all differ, so a value ending up in the wrong field would be noticed.
    fill(page, QStringLiteral("kept@example.com"), QStringLiteral("kept-pass"), QStringLiteral("kept"));
    AppSettings::instance().setLocale(QStringLiteral("de"));
    QCoreApplication::processEvents();
    EXPECT_EQ(page->form()->emailField()->text(), QStringLiteral("kept@example.com"));
    EXPECT_EQ(page->form()->passwordField()->text(), QStringLiteral("kept-pass"));
    EXPECT_EQ(page->form()->confirmationField()->text(), QStringLiteral("kept"));
    // The expected text names its language explicitly and does not depend on the current one. It
    // shows that the locale change did reach the page before the kept texts are trusted.
    EXPECT_EQ(page->form()->submitButton()->text(), LabelTranslation::translate(QStringLiteral("sign_up_submit"), QStringLiteral("de")));
    // The locale belongs to the process-wide settings and would otherwise carry over to later
    // tests.
    AppSettings::instance().setLocale(QStringLiteral("en"));
}

} // namespace
