/*
 * Drives the sign-in page inside a navigator window and checks where each attempt leads: messages
 * in the fields, a toast, the verification page or the shell. Most tests run on the accounts back
 * end, with hooks that open the shell and schedule the work after sign-in. One test does without a
 * back end, and the banner and version label are also tested alone. Settings, preferences,
 * controllers and the notice store are shared by the whole process, so tests reset what they rely
 * on. Sign-in and page changes are asynchronous and are therefore awaited.
 */
#include "common/inputs/app_labeled_text_field.h"
#include "common/widgets/app_icon_popup_menu_button.h"
#include "common/widgets/app_secondary_button.h"
#include "common/widgets/app_snack_bar.h"
#include "common/widgets/app_snack_bar_constants.h"
#include "common/widgets/app_snack_bar_host.h"
#include "common/widgets/app_snack_bar_type.h"
#include "common/widgets/vyrel_button.h"
#include "core/localization/label_translation.h"
#include "core/stores/app_settings.h"
#include "features/auth/controllers/auth_post_gate_controller.h"
#include "features/auth/controllers/session_revocation_notice_store.h"
#include "features/auth/pages/auth_routes.h"
#include "features/auth/pages/forgot_password_page.h"
#include "features/auth/pages/login_page.h"
#include "features/auth/pages/verify_email_page.h"
#include "features/auth/utils/login_version_label_helper.h"
#include "features/auth/widgets/auth_form_input_group.h"
#include "features/auth/widgets/auth_loading_primary_button.h"
#include "features/auth/widgets/forgot_password_form.h"
#include "features/auth/widgets/login_create_account_link.h"
#include "features/auth/widgets/login_forgot_password_link.h"
#include "features/auth/widgets/login_form.h"
#include "features/auth/widgets/login_preference_toolbar.h"
#include "features/auth/widgets/login_session_revocation_banner.h"
#include "features/shell/pages/app_shell_page.h"
#include "tests/common/widget_test_support.h"
#include "tests/features/auth/accounts_fixture.h"
#include "tests/features/auth/ui/shell_as_home.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>

using namespace features;
using namespace features::auth;
using namespace features::shell;

namespace accounts {
namespace {

QString t(const char *key) { return LabelTranslation::translate(QString::fromLatin1(key)); }

// The sign-in screen as the only route of the application's navigator.
struct LoginScreen {
    // The page is made first and then handed to the window. Members are initialised in the order
    // of their declaration, so page has to stay declared before window.
    LoginScreen()
        : page(new LoginPage)
        , window(page)
    {
    }

    // Goes through the page, so it may only be used while the sign-in page is alive, not after a
    // successful sign-in has replaced it.
    LoginForm *form() const { return page->form(); }
    // Index 0 is the address and index 1 the password.
    AppLabeledTextField *field(int index) const { return form()->inputs()->fields().at(index); }
    void type(const QString &email, const QString &password) const
    {
        field(0)->editor()->setText(email);
        field(1)->editor()->setText(password);
    }
    void submit() const { QTest::mouseClick(form()->submitButton(), Qt::LeftButton); }
    AppNavigator *navigator() const { return window.navigator.get(); }

    // A guarded pointer: it turns null when the navigator deletes the page, which a test uses to
    // see that the page is really gone.
    QPointer<LoginPage> page;
    NavigatorWindow window;
};

QString toastText() { return currentToastText(); }

class LoginPageTest : public AccountsFixture {
protected:
    void SetUp() override
    {
        AccountsFixture::SetUp();
        LabelTranslation::setCurrentLanguage(QStringLiteral("en"));
        AuthPostGateController::resetForTesting();
        SessionRevocationNoticeStore::instance().clear();
        AuthSessionHooks hooks = recordingHooks();
        // Passes the user on to the real post-sign-in gate, so a test can see the work being
        // scheduled and taken up again.
        hooks.scheduleFreshSignIn = [](const QString &uid) {
            AuthPostGateController::instance().scheduleFreshSignIn(uid);
        };
        // The wrapping comes last, so that the hooks handed to the controller already contain the
        // forwarding one.
        controller().setHooks(withShellAsHome(hooks));
    }
    void TearDown() override
    {
        // The gate is a process-wide instance; work left in it would otherwise reach the next
        // test.
        AuthPostGateController::resetForTesting();
        AccountsFixture::TearDown();
    }

    HapticsRecorder haptics;
};

TEST_F(LoginPageTest, AnEmptyFormShowsBothRequiredMessagesAndSignsNobodyIn)
{
    LoginScreen screen;
    screen.submit();
    EXPECT_EQ(screen.field(0)->displayedError(), t("login_email_required"));
    EXPECT_EQ(screen.field(1)->displayedError(), t("login_password_required"));
    // Gives a sign-in started by mistake the chance to show itself before the state is checked.
    QCoreApplication::processEvents();
    EXPECT_FALSE(controller().isLoading());
    EXPECT_FALSE(auth()->currentUser().has_value());
    EXPECT_EQ(screen.navigator()->routes().size(), 1);
}

TEST_F(LoginPageTest, AWrongPasswordAndAnUnknownAddressGiveTheSameMessage)
{
    registerFirm(QStringLiteral("owner@firm.test"));
    struct Case {
        const char *email;
        const char *password;
    };
    // A one-character password passes the form: sign-in has no length rule.
    const Case cases[] = {{"owner@firm.test", "x"}, {"nobody@firm.test", kPassword}};
    for (const Case &c : cases) {
        LoginScreen screen;
        screen.type(QString::fromLatin1(c.email), QString::fromLatin1(c.password));
        screen.submit();
        // No error in the field means the form let the input through, so the toast that follows is
        // the answer to the sign-in itself.
        EXPECT_FALSE(screen.field(1)->displayedError().has_value()) << c.email;
        ASSERT_TRUE(testsupport::waitUntil([] { return !toastText().isEmpty(); })) << c.email;
        EXPECT_EQ(toastText(), t("login_error_invalid_credentials")) << c.email;
        // The form keeps what was typed, and the page stays.
        EXPECT_EQ(screen.field(0)->text(), QString::fromLatin1(c.email));
        EXPECT_EQ(screen.navigator()->routes().size(), 1);
        EXPECT_FALSE(controller().isSignedIn());
        AppSnackBar::current()->deleteLater();
        QCoreApplication::processEvents();
    }
}

TEST_F(LoginPageTest, AnUnverifiedAccountLandsOnVerificationWithTheTypedAddress)
{
    TenantRegistrationService registration;
    succeed(registration.registerNewTenant(QStringLiteral("new@firm.test"), QString::fromLatin1(kPassword)));
    // The test starts with nobody signed in, so that what follows is the work of the form alone.
    QCoro::waitFor(auth()->signOut());

    LoginScreen screen;
    // Blanks and capitals differ from the registered address, yet the sign-in has to find the
    // account.
    screen.type(QStringLiteral("  New@Firm.test "), QString::fromLatin1(kPassword));
    screen.submit();
    ASSERT_TRUE(testsupport::waitUntil([&] {
        return screen.navigator()->findChild<VerifyEmailPage *>() != nullptr;
    }));
    EXPECT_EQ(screen.navigator()->routes().size(), 1); // the sign-in page was replaced
    // The blanks are gone but the capitals stay as typed, although the account was registered in
    // lower case.
    EXPECT_EQ(screen.navigator()->findChild<VerifyEmailPage *>()->email(), QStringLiteral("New@Firm.test"));
    EXPECT_TRUE(toastText().isEmpty());
}

TEST_F(LoginPageTest, AVerifiedAccountOpensTheShellAloneAndStartsThePostSignInWork)
{
    const auto [company, uid] = registerFirm(QStringLiteral("owner@firm.test"));
    LoginScreen screen;
    // A notice about an ended session is standing during the sign-in and must not hold it up.
    SessionRevocationNoticeStore::instance().set({SessionRevocationReason::otherDeviceLogin, {}, {}});
    screen.type(QStringLiteral("owner@firm.test"), QString::fromLatin1(kPassword));
    QTest::keyClick(screen.field(1)->editor(), Qt::Key_Return); // Enter in the password submits
    ASSERT_TRUE(testsupport::waitUntil([&] {
        return screen.navigator()->findChild<AppShellPage *>() != nullptr;
    }));
    EXPECT_EQ(screen.navigator()->routes().size(), 1);
    // The sign-in page goes with the deferred deletion of the routes it was replaced with.
    EXPECT_TRUE(testsupport::waitUntil([&] {
        // Processing events without a running event loop leaves deferred deletions pending, so
        // they are sent explicitly on each poll.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return screen.page.isNull();
    }));
    ASSERT_TRUE(controller().currentUser().has_value());
    EXPECT_EQ(controller().currentUser()->id(), uid);
    // The sign-in scheduled the work and the screen started it.
    EXPECT_FALSE(AuthPostGateController::instance().pendingWork().has_value());
}

TEST_F(LoginPageTest, TheResetPageStartsEmptyAndAsksForTheTrimmedAddress)
{
    registerFirm(QStringLiteral("owner@firm.test"));
    LoginScreen screen;
    // An address is left on the sign-in page to show that it is not carried over to the reset
    // page.
    screen.type(QStringLiteral("owner@firm.test"), QString());
    ASSERT_NE(screen.form()->forgotPasswordLink(), nullptr);
    QTest::mouseClick(screen.form()->forgotPasswordLink()->button(), Qt::LeftButton);
    ForgotPasswordPage *reset = screen.navigator()->findChild<ForgotPasswordPage *>();
    ASSERT_NE(reset, nullptr);
    AppLabeledTextField *email = reset->form()->inputs()->fields().first();
    EXPECT_TRUE(email->text().isEmpty());

    const QDir outbox(settings.outboxDir);
    // Registering the firm may already have left mail here, or the folder may not exist yet. Only
    // the difference of one counts below.
    const int before = outbox.exists() ? int(outbox.entryList(QDir::Files).size()) : 0;
    email->editor()->setText(QStringLiteral("  owner@firm.test  "));
    QTest::mouseClick(reset->form()->submitButton(), Qt::LeftButton);
    // Checked straight after the click, before any event is processed, while the request cannot
    // have finished yet.
    EXPECT_TRUE(reset->isSubmitting());
    // On success the reset page closes by itself, and one route, the sign-in page, is left.
    ASSERT_TRUE(testsupport::waitUntil([&] { return screen.navigator()->routes().size() == 1; }));
    EXPECT_EQ(toastText(), t("forgot_password_success"));

    // Sorting by time puts the newest file first, so the first entry is the mail just sent.
    const QStringList mails = QDir(settings.outboxDir).entryList(QDir::Files, QDir::Time);
    ASSERT_EQ(mails.size(), before + 1);
    QFile mail(QDir(settings.outboxDir).filePath(mails.first()));
    ASSERT_TRUE(mail.open(QIODevice::ReadOnly));
    // The address must stand between the angle brackets without the blanks typed around it.
    EXPECT_TRUE(mail.readAll().contains("To: <owner@firm.test>\r\n"));
}

TEST_F(LoginPageTest, ChoosingALanguageRelabelsThePageAndIsKeptForTheNextStart)
{
    LoginScreen screen;
    AppIconPopupMenuButton *language = screen.page->toolbar()->languageMenu();
    QTest::mouseClick(language, Qt::LeftButton);
    ASSERT_TRUE(language->isMenuOpen());
    // Every language is offered under its own name.
    QStringList names;
    for (QAbstractButton *item : language->menu()->findChildren<QAbstractButton *>())
        names << item->text();
    // The order matters as well as the names, because the choice below is made by index.
    EXPECT_EQ(names, QStringList({"English", "Deutsch", "Türkçe"}));

    // Index 1 is Deutsch, the second name in the list above.
    language->choose(1);
    ASSERT_TRUE(testsupport::waitUntil([&] {
        // The expected text names its language explicitly. Asking for the current language instead
        // would also pass if the choice had changed nothing.
        return screen.page->form()->submitButton()->text()
               == LabelTranslation::translate(QStringLiteral("login_submit"), QStringLiteral("de"));
    }));
    EXPECT_EQ(screen.page->form()->inputs()->fields().at(1)->options().label,
              LabelTranslation::translate(QStringLiteral("login_password"), QStringLiteral("de")));

    // Dropping the instance and loading a new one stands for a restart: the locale can then only
    // come from what was stored.
    AppSettings::resetInstanceForTesting();
    QCoro::waitFor(AppSettings::instance().load());
    EXPECT_EQ(AppSettings::instance().locale(), QStringLiteral("de"));
    // The settings outlive this test, so English is put back for those that follow.
    AppSettings::instance().setLocale(QStringLiteral("en"));
}

// Does not use the fixture, which would bring a back end with it; the preferences go to a
// temporary folder instead.
TEST(LoginPageLocalOnlyTest, WithoutTheBackEndTheLinksAreGoneAndTheFormOpensTheShell)
{
    QTemporaryDir dir;
    LocalPreferences::resetInstanceForTesting(dir.filePath(QStringLiteral("prefs")));
    FirebaseBootstrap::resetForTesting();
    AuthController::resetForTesting();
    AuthController::instance().setHooks(withShellAsHome({}));
    // The rest of the test means nothing if a back end is still there, so this is checked first.
    ASSERT_FALSE(FirebaseBootstrap::isInitialized());
    {
        // The inner scope destroys the screen before the controller it works with is reset.
        LoginScreen screen;
        EXPECT_EQ(screen.form()->forgotPasswordLink(), nullptr);
        EXPECT_EQ(screen.form()->createAccountLink(), nullptr);
        EXPECT_EQ(screen.page->findChild<LoginCreateAccountLink *>(), nullptr);

        screen.type(QStringLiteral("someone@firm.test"), QStringLiteral("x"));
        screen.submit();
        ASSERT_TRUE(testsupport::waitUntil([&] {
            return screen.navigator()->findChild<AppShellPage *>() != nullptr;
        }));
        // The shell opens without anybody being signed in: there is no account to check the input
        // against.
        EXPECT_FALSE(AuthController::instance().isSignedIn());
    }
    AuthController::resetForTesting();
    // The preferences let go of the temporary folder before the end of the function removes it.
    LocalPreferences::resetInstanceForTesting();
}

// The notice of a session ended elsewhere lies where toasts appear: a toast goes above it.
TEST_F(LoginPageTest, AToastNeverCoversTheSessionNotice)
{
    SessionRevocationNoticeStore::instance().set({SessionRevocationReason::otherDeviceLogin, QStringLiteral("WORKSHOP-PC"), {}});
    // A wide and a narrow window, since the place of both toast and banner may depend on the
    // width.
    for (const QSize size : {QSize(1000, 700), QSize(400, 700)}) {
        LoginScreen screen;
        screen.navigator()->resize(size);
        LoginSessionRevocationBanner *banner = screen.page->revocationBanner();
        // The banner needs its final height before the toast's place is worked out around it.
        ASSERT_TRUE(testsupport::waitUntil([&] { return banner->isVisible() && banner->height() > 0; }));
        AppSnackBar::show(screen.page, QStringLiteral("Could not sign in"), AppSnackBarType::alert);
        AppSnackBarHost *toast = AppSnackBar::current();
        ASSERT_TRUE(toast);
        // Mapped into the navigator's coordinates, the same area the toast's rectangle is computed
        // for, so that the two can be compared.
        const QRect bannerBox(banner->mapTo(screen.navigator(), QPoint(0, 0)), banner->size());
        const QRectF toastBox = toast->toastRectIn(QSizeF(screen.navigator()->size()));
        EXPECT_LE(toastBox.bottom(), bannerBox.top()) << size.width();
        // Being pushed up by the banner must not take the toast out of the window at the top.
        EXPECT_GE(toastBox.top(), 0) << size.width();
        // Removed at once, so that the current toast in the next round is the new one.
        toast->deleteLater();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Without the notice the toast keeps its place at the bottom.
    SessionRevocationNoticeStore::instance().clear();
    LoginScreen screen;
    AppSnackBar::show(screen.page, QStringLiteral("Could not sign in"), AppSnackBarType::alert);
    const QSizeF area(screen.navigator()->size());
    // The toast's lower edge lies one bottom margin above the lower edge of the area, with no
    // banner taken into account.
    EXPECT_EQ(AppSnackBar::current()->toastRectIn(area).bottom(),
              area.height() - AppSnackBarConstants::outerMarginFor(area).bottom());
}

TEST(LoginSessionRevocationBannerTest, ShowsTheOtherDeviceOnlyForASignInElsewhere)
{
    AppSettings::instance(); // its first use sets the language; the texts are read after that
    struct Case {
        SessionRevocationNotice notice;
        const char *message;
        QString device; // empty: no line
        QString ip;
    };
    const QString name = QStringLiteral("Workshop PC");
    const QString ip = QStringLiteral("203.0.113.7");
    // The reason decides before the data does: the last case carries a name and an address, but a
    // session ended by an administrator shows neither. For a sign-in elsewhere each line appears
    // only if its value is known.
    const Case cases[] = {
        {{SessionRevocationReason::otherDeviceLogin, name, ip}, "session_revoked_other_device_message",
         t("session_revoked_device_label") + name, t("session_revoked_ip_label") + ip},
        {{SessionRevocationReason::otherDeviceLogin, name, std::nullopt},
         "session_revoked_other_device_message", t("session_revoked_device_label") + name, {}},
        {{SessionRevocationReason::otherDeviceLogin, std::nullopt, std::nullopt},
         "session_revoked_other_device_message", {}, {}},
        {{SessionRevocationReason::adminRevoked, name, ip}, "session_revoked_by_admin_message", {}, {}},
    };
    SessionRevocationNoticeStore &store = SessionRevocationNoticeStore::instance();
    store.clear();
    // Made while the store is empty, so it starts hidden. The same banner then follows the store
    // through the cases, which also shows that lines from an earlier notice are taken away again.
    LoginSessionRevocationBanner banner;
    EXPECT_TRUE(banner.isHidden());
    for (const Case &c : cases) {
        store.set(c.notice);
        EXPECT_FALSE(banner.isHidden());
        ASSERT_NE(banner.messageLabel(), nullptr);
        EXPECT_EQ(banner.messageLabel()->text(), t(c.message));
        // A missing label counts as an empty text, so one comparison covers both a line with its
        // content and no line at all.
        EXPECT_EQ(banner.deviceLabel() ? banner.deviceLabel()->text() : QString(), c.device);
        EXPECT_EQ(banner.ipLabel() ? banner.ipLabel()->text() : QString(), c.ip);
    }
    store.clear();
    EXPECT_TRUE(banner.isHidden());
}

TEST(LoginVersionLabelHelperTest, MarksVersionsBeforeOneAsBeta)
{
    // Only a leading 0 earns the suffix. The value 10.0 makes sure that the whole major number is
    // judged and not just a zero somewhere in it.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("0.12.1"), QStringLiteral("0.12.1 BETA")},
        {QStringLiteral("1.0.0"), QStringLiteral("1.0.0")},
        {QStringLiteral("10.0"), QStringLiteral("10.0")},
    };
    for (const auto &[version, shown] : cases)
        EXPECT_EQ(LoginVersionLabelHelper::format(version), shown);
}

} // namespace
} // namespace accounts
