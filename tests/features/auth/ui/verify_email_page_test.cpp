/*
 * Drives the page that waits for an address to be confirmed: its message, the resend button and
 * the way out by signing out. The page gets its address from the route, while resending depends on
 * who is signed in, so tests that need a mail register a firm first. Mails are counted through the
 * verification codes; outcomes are read from the toast, the button and the route stack. Resending
 * and signing out finish later, so the tests wait for them before checking results.
 */
#include "common/widgets/app_loading_destructive_secondary_button.h"
#include "common/widgets/app_secondary_button_expanded.h"
#include "features/auth/pages/verify_email_page.h"
#include "features/auth/widgets/auth_loading_primary_button.h"
#include "tests/features/auth/ui/sign_up_flow_fixture.h"

#include <QLabel>

using namespace features;
using namespace features::auth;

namespace {

class VerifyEmailPageTest : public SignUpFlowFixture {
protected:
    VerifyEmailPage *openVerification(const QString &email)
    {
        navigator->push(makeVerifyEmailRoute(email), false);
        return waitForTop<VerifyEmailPage>();
    }

    // A firm registered the way the sign-up page does it; its founder signed in, unverified.
    void signUpUnverified(const QString &email)
    {
        TenantRegistrationService registration;
        accounts::succeed(registration.registerNewTenant(email, QString::fromLatin1(kPassword)));
        controller().setPendingEmailVerification(true, email);
    }
};

TEST(VerifyEmailMessageTest, EveryPlaceholderTakesTheAddress)
{
    const QString address = QStringLiteral("ada@example.com");
    // An empty address just removes the placeholder. In the last row the address is itself the
    // placeholder text and must come out once; a replacement that rescanned its own output would
    // never finish.
    const struct {
        QString message;
        QString email;
        QString expected;
    } cases[] = {
        {QStringLiteral("Open the link we sent."), address, QStringLiteral("Open the link we sent.")},
        {QStringLiteral("Sent to {email}; not {email}?"), address,
         QStringLiteral("Sent to ada@example.com; not ada@example.com?")},
        {QStringLiteral("Sent to {email}."), QString(), QStringLiteral("Sent to .")},
        {QStringLiteral("{email}"), QStringLiteral("{email}"), QStringLiteral("{email}")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(VerifyEmailPage::messageWithEmail(c.message, c.email), c.expected) << c.message.toStdString();
}

TEST_F(VerifyEmailPageTest, PageShowsTheAddressAndIgnoresBack)
{
    VerifyEmailPage *page = openVerification(QStringLiteral("ada@example.com"));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->messageLabel()->text(),
              VerifyEmailPage::messageWithEmail(text("verify_email_message"), QStringLiteral("ada@example.com")));
    EXPECT_EQ(navigator->routes().size(), 2);
    // Events are processed before the check so that a deferred pop would show. Comparing pointers
    // proves it is the same page and not a fresh one.
    navigator->handleBackRequest();
    QCoreApplication::processEvents();
    EXPECT_EQ(top<VerifyEmailPage>(), page);

    // From the splash without a remembered address the placeholder's place stays empty.
    VerifyEmailPage *blank = openVerification(QString());
    ASSERT_TRUE(blank);
    EXPECT_FALSE(blank->messageLabel()->text().contains(QStringLiteral("{email}")));
}

TEST_F(VerifyEmailPageTest, ResendSendsOneMailWhilePressedTwiceAndSaysWhenItCannot)
{
    // Nobody signed in: nothing to send to.
    VerifyEmailPage *page = openVerification(QStringLiteral("ada@example.com"));
    ASSERT_TRUE(page);
    page->resendEmail();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !page->isResending(); }));
    EXPECT_EQ(toastText(), text("verify_email_resend_error"));
    EXPECT_TRUE(verificationCodes().isEmpty());

    signUpUnverified(QStringLiteral("ada@example.com"));
    // Registration has already sent one mail, so the resend brings the count to two; a second
    // press let through would make it three.
    ASSERT_EQ(verificationCodes().size(), 1);
    page->resendEmail();
    // Read before the event loop runs again, so resendEmail must set the busy state before it
    // returns.
    EXPECT_TRUE(page->isResending());
    EXPECT_FALSE(page->resendButton()->isEnabled());
    EXPECT_EQ(page->resendButton()->text(), text("verify_email_resending"));
    // Calls the method directly, because the disabled button would swallow a click and leave the
    // method's own guard untested.
    page->resendEmail();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !page->isResending(); }));
    EXPECT_EQ(toastText(), text("verify_email_resend_success"));
    EXPECT_EQ(verificationCodes().size(), 2);
    EXPECT_TRUE(page->resendButton()->isEnabled());
    EXPECT_EQ(page->resendButton()->text(), text("verify_email_resend"));
}

TEST_F(VerifyEmailPageTest, SigningOutLeadsToTheSignInPageAlone)
{
    signUpUnverified(QStringLiteral("ada@example.com"));
    VerifyEmailPage *page = openVerification(QStringLiteral("ada@example.com"));
    ASSERT_TRUE(page);
    QTest::mouseClick(page->signOutButton(), Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil([this] {
        // All three must hold: one route left, this page gone and the controller idle, or the
        // checks below could read a half-finished sign-out.
        return navigator->routes().size() == 1 && !top<VerifyEmailPage>() && !controller().isLoading();
    }));
    EXPECT_STREQ(navigator->topRoute()->widget()->metaObject()->className(), "features::auth::LoginPage");
    EXPECT_FALSE(AuthService::instance().currentFirebaseUser());
    EXPECT_FALSE(controller().pendingEmailVerification());
}

} // namespace
