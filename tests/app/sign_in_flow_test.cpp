#include "app/app_wiring.h"
#include "app/widgets/app_error_dialog.h"
#include "common/inputs/app_labeled_text_field.h"
#include "common/widgets/app_icon_popup_menu_button.h"
#include "common/widgets/app_secondary_button.h"
#include "common/widgets/app_snack_bar.h"
#include "common/widgets/vyrel_button.h"
#include "core/localization/label_translation.h"
#include "core/stores/app_settings.h"
#include "core/stores/local_preferences.h"
#include "features/auth/pages/login_page.h"
#include "features/auth/pages/sign_up_form.h"
#include "features/auth/pages/sign_up_page.h"
#include "features/auth/pages/verify_email_page.h"
#include "features/auth/widgets/auth_form_input_group.h"
#include "features/auth/widgets/auth_loading_primary_button.h"
#include "features/auth/widgets/login_create_account_link.h"
#include "features/auth/widgets/login_form.h"
#include "features/auth/widgets/login_session_revocation_banner.h"
#include "features/shell/pages/app_shell_page.h"
#include "tests/app/splash_fixture.h"
#include "tests/common/widget_test_support.h"
#include "tests/features/auth/account_mail.h"
#include "tests/features/auth/session_fixture.h"
#include "tests/support/korvaline_server_process.h"
#include "ui/app/app_error_handler.h"
#include "ui/theme/app_font_loader.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

using namespace app;
using namespace features;
using namespace features::auth;
using namespace features::shell;

namespace {

using accounts::succeed;
using accounts::valueOf;

constexpr const char *kOwner = "owner@tankworks.test";

// The application as it starts: its real wiring, the splash as the first route, and a user who
// only has the keyboard and the mouse.
class SignInFlowTest : public SplashFixture {
protected:
    void SetUp() override
    {
        SplashFixture::SetUp();
        // Passwords are hashed and account work runs on worker threads in real time, so this
        // walk through the screens runs on the real clock.
        AppClock::setInstanceForTesting(nullptr);
        AppVersionService::setVersionForTesting(QStringLiteral("2.4.1"));
        SessionRevocationNoticeStore::instance().clear();
        installAppWiring();
    }

    void TearDown() override
    {
        otherDevice.reset();
        SessionRevocationNoticeStore::instance().clear();
        AppVersionService::setVersionForTesting(std::nullopt);
        AppErrorHandler::resetForTesting();
        SplashFixture::TearDown();
    }

    // Waits on the real clock, letting replaced routes go, until `done` holds; whether it did.
    static bool settle(const std::function<bool()> &done, int timeoutMs = testsupport::kWaitCeilingMs)
    {
        return testsupport::waitUntil([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return done();
        }, timeoutMs);
    }

    template <class Page>
    Page *page() const
    {
        return qobject_cast<Page *>(topPage());
    }

    // Settles on `Page` as the only route the user can go back through, or fails.
    template <class Page>
    Page *arriveAt(int routes = 1)
    {
        const bool arrived = settle([&] { return page<Page>() && navigator->routes().size() == routes; });
        EXPECT_TRUE(arrived) << Page::staticMetaObject.className() << " not reached; on "
                             << (topPage() ? topPage()->metaObject()->className() : "nothing");
        return arrived ? page<Page>() : nullptr;
    }

    static void type(AppLabeledTextField *field, const QString &text)
    {
        field->editor()->setFocus();
        field->editor()->selectAll();
        QTest::keyClicks(field->editor(), text);
    }

    void signInOnThePage(const QString &email, const QString &password)
    {
        LoginPage *login = page<LoginPage>();
        ASSERT_TRUE(login);
        type(login->form()->inputs()->fields().at(0), email);
        type(login->form()->inputs()->fields().at(1), password);
        QTest::mouseClick(login->form()->submitButton(), Qt::LeftButton);
    }

    static QString toastText() { return currentToastText(); }

    // The link of the newest verification e-mail in the outbox, applied from outside the
    // application the way the account-link command applies it.
    void verifyFromTheOutbox()
    {
        const QStringList codes = accounts::verificationCodesIn(settings.outboxDir);
        ASSERT_FALSE(codes.isEmpty()) << "no verification e-mail in the outbox";
        accounts::applyActionCodeFromOutside(settings, codes.last());
    }

    std::optional<ActiveSession> seat(const QString &company, const QString &uid)
    {
        const cloud::DocumentSnapshot snapshot =
            valueOf(store->doc(QStringLiteral("companies/%1/users/%2/active_session/current").arg(company, uid)).get());
        return snapshot.exists() ? std::optional(ActiveSession::fromMap(snapshot.data())) : std::nullopt;
    }

    // From the splash of an empty installation through sign-up and the e-mail's link to the
    // press on continue.
    void signUpThroughTheScreens(QSize windowSize)
    {
    openSplash(windowSize);
    LoginPage *login = arriveAt<LoginPage>();
    ASSERT_TRUE(login);

    QTest::mouseClick(login->form()->createAccountLink()->button(), Qt::LeftButton);
    SignUpPage *signUp = arriveAt<SignUpPage>(2);
    ASSERT_TRUE(signUp);
    type(signUp->form()->emailField(), QString::fromLatin1(kOwner));
    type(signUp->form()->passwordField(), QString::fromLatin1(kPassword));
    type(signUp->form()->confirmationField(), QString::fromLatin1(kPassword));
    QTest::mouseClick(signUp->form()->submitButton(), Qt::LeftButton);

    // The sign-in page stays beneath the verification page, which nothing leaves but its buttons.
    VerifyEmailPage *verify = arriveAt<VerifyEmailPage>(2);
    ASSERT_TRUE(verify);
    EXPECT_EQ(verify->email(), QString::fromLatin1(kOwner));
    verifyFromTheOutbox();
    QTest::mouseClick(verify->continueButton(), Qt::LeftButton);

    }

    // Back on the sign-in page, signed out, with the banner naming the computer that took the seat.
    void expectSignedOutBy(const QString &device, const QString &ip)
    {
        LoginPage *login = arriveAt<LoginPage>();
        ASSERT_TRUE(login);
        EXPECT_FALSE(controller().isSignedIn());
        LoginSessionRevocationBanner *banner = login->revocationBanner();
        ASSERT_TRUE(settle([&] { return banner->isVisible(); }));
        EXPECT_EQ(banner->messageLabel()->text(),
                  LabelTranslation::translate(QStringLiteral("session_revoked_other_device_message")));
        EXPECT_EQ(banner->deviceLabel()->text(),
                  LabelTranslation::translate(QStringLiteral("session_revoked_device_label")) + device);
        EXPECT_EQ(banner->ipLabel()->text(), LabelTranslation::translate(QStringLiteral("session_revoked_ip_label")) + ip);
    }

    // The second computer as a second instance of the application in its own process, on the
    // back end `environment` points it at: it signs in and takes the seat, and this one shows
    // why it was signed out.
    void kickedByASecondInstance(QProcessEnvironment environment)
    {
        const auto [company, uid] = registerFirm(QString::fromLatin1(kOwner));
        openSplash();
        ASSERT_TRUE(arriveAt<LoginPage>());
        signInOnThePage(QString::fromLatin1(kOwner), QString::fromLatin1(kPassword));
        ASSERT_TRUE(arriveAt<AppShellPage>());
        ASSERT_TRUE(settle([&, company = company, uid = uid] {
            const std::optional<ActiveSession> held = seat(company, uid);
            return held && !isReleasedSession(*held);
        }));

        echo.answer(QStringLiteral("/second-ip"), 200, "203.0.113.7\n");
        QProcess second;
        QByteArray said;
        QObject::connect(&second, &QProcess::readyReadStandardOutput, &second, [&] { said += second.readAllStandardOutput(); });
        second.setProcessEnvironment(environment);
        second.start(testsupport::buildDir() + QStringLiteral("/tests/app_second_computer"),
                     {QString::fromLatin1(kOwner), QString::fromLatin1(kPassword), company, QStringLiteral("FRONT-DESK"),
                      echo.baseUrl().resolved(QUrl(QStringLiteral("/second-ip"))).toString()});
        ASSERT_TRUE(settle([&] { return said.contains("seat taken") || second.state() == QProcess::NotRunning; }));
        ASSERT_TRUE(said.contains("seat taken")) << second.readAllStandardError().toStdString();

        ASSERT_NO_FATAL_FAILURE(expectSignedOutBy(QStringLiteral("FRONT-DESK"), QStringLiteral("203.0.113.7")));
        EXPECT_EQ(seat(company, uid)->deviceName, QStringLiteral("FRONT-DESK"));
        second.kill();
        second.waitForFinished();
    }

    accounts::MemorySecureStore *otherDeviceStore = nullptr;
    std::unique_ptr<SessionController> otherDevice;
    LoopbackHttpServer echo;
};

// The installation pointed at a real korvaline-server, started for the test on a loopback port
// with a throwaway certificate.
class SignInFlowOnServerTest : public SignInFlowTest {
protected:
    void chooseBackend(cloud::DeploymentSettings &settings) override
    {
#ifdef KORVALINE_SERVER_EXECUTABLE
        server.emplace(QStringLiteral(KORVALINE_SERVER_EXECUTABLE), dir.filePath(QStringLiteral("server")));
        ASSERT_TRUE(server->init()) << server->error().toStdString();
        ASSERT_TRUE(server->start()) << server->error().toStdString();
        settings.databasePath = server->databasePath();
        settings.outboxDir = server->outboxDir();
        if (!testsupport::pointAtServer(settings, server->url(), server->fingerprint()))
            GTEST_SKIP() << "this build's client cannot be pointed at a server";
#else
        Q_UNUSED(settings);
        GTEST_SKIP() << "this build has no korvaline-server";
#endif
    }

    std::optional<testsupport::KorvalineServerProcess> server;
};

// A new firm from an empty database: sign-up, the e-mail from the outbox, the shell as its root
// manager with the seat claimed; a sign-out gives the seat up and a second sign-in takes it again.
TEST_F(SignInFlowTest, ANewFirmSignsUpVerifiesWorksSignsOutAndSignsInAgain)
{
    ASSERT_NO_FATAL_FAILURE(signUpThroughTheScreens(QSize(1000, 700)));
    ASSERT_TRUE(arriveAt<AppShellPage>());
    ASSERT_TRUE(controller().currentUser());
    const AppUser founder = *controller().currentUser();
    EXPECT_TRUE(founder.isRoot());
    EXPECT_TRUE(founder.isManager());
    const QString company = CompanyContext::instance().companyId();
    ASSERT_FALSE(company.isEmpty());
    // The shell started the post-sign-in work after its first frame: the seat is this computer's.
    ASSERT_TRUE(settle([&] {
        const std::optional<ActiveSession> held = seat(company, founder.id());
        return held && !isReleasedSession(*held) && !AuthPostGateController::instance().isRunning();
    }));

    const QString signOutFailure = accounts::failureText(controller().signOut());
    EXPECT_TRUE(signOutFailure.isEmpty()) << signOutFailure.toStdString();
    ASSERT_TRUE(arriveAt<LoginPage>());
    EXPECT_FALSE(page<LoginPage>()->revocationBanner()->isVisible()) << "a voluntary sign-out explains nothing";
    ASSERT_TRUE(seat(company, founder.id()));
    EXPECT_TRUE(isReleasedSession(*seat(company, founder.id())));

    signInOnThePage(QString::fromLatin1(kOwner), QString::fromLatin1(kPassword));
    ASSERT_TRUE(arriveAt<AppShellPage>());
    EXPECT_EQ(controller().currentUser()->id(), founder.id());
    EXPECT_TRUE(settle([&] {
        const std::optional<ActiveSession> held = seat(company, founder.id());
        return held && !isReleasedSession(*held);
    }));
}

// Whether the address has no account or the password is wrong, the sign-in page says the same.
TEST_F(SignInFlowTest, AWrongPasswordAndAnUnknownAccountLookAlike)
{
    registerFirm(QString::fromLatin1(kOwner));
    openSplash();
    ASSERT_TRUE(arriveAt<LoginPage>());

    QStringList messages;
    for (const auto &[email, password] : {std::pair{kOwner, "not-the-password"}, std::pair{"nobody@tankworks.test", kPassword}}) {
        signInOnThePage(QString::fromLatin1(email), QString::fromLatin1(password));
        ASSERT_TRUE(settle([] { return !toastText().isEmpty(); })) << email;
        messages << toastText();
        AppSnackBar::current()->deleteLater();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_EQ(messages, QStringList(2, LabelTranslation::translate(QStringLiteral("login_error_invalid_credentials"))));
    EXPECT_FALSE(controller().isSignedIn());
}

// A firm that signed up but never opened its e-mail is sent to the verification page with the
// address as typed into the sign-in form.
TEST_F(SignInFlowTest, AnUnverifiedSignInLandsOnVerificationWithTheTypedAddress)
{
    TenantRegistrationService registration;
    succeed(registration.registerNewTenant(QString::fromLatin1(kOwner), QString::fromLatin1(kPassword)));
    QCoro::waitFor(auth()->signOut());
    openSplash();
    ASSERT_TRUE(arriveAt<LoginPage>());

    signInOnThePage(QStringLiteral(" Owner@TankWorks.test "), QString::fromLatin1(kPassword));
    VerifyEmailPage *verify = arriveAt<VerifyEmailPage>();
    ASSERT_TRUE(verify);
    EXPECT_EQ(verify->email(), QStringLiteral("Owner@TankWorks.test"));
}

// The same user signs in on a second computer: this one is signed out at once and its sign-in
// page names the computer that took the session over and its public address.
TEST_F(SignInFlowTest, SigningInOnAnotherComputerSignsThisOneOutWithTheReason)
{
    const auto [company, uid] = registerFirm(QString::fromLatin1(kOwner));
    openSplash();
    ASSERT_TRUE(arriveAt<LoginPage>());
    signInOnThePage(QString::fromLatin1(kOwner), QString::fromLatin1(kPassword));
    ASSERT_TRUE(arriveAt<AppShellPage>());
    ASSERT_TRUE(settle([&, company = company] {
        const std::optional<ActiveSession> held = seat(company, uid);
        return held && !isReleasedSession(*held);
    }));
    const QString thisComputer = seat(company, uid)->deviceId;

    // The other computer: its own device id, name and public address, on the same database.
    auto secure = std::make_shared<accounts::MemorySecureStore>();
    auto identity = std::make_shared<DeviceIdentityService>([secure] { return secure; });
    echo.answer(QStringLiteral("/ip"), 200, "198.51.100.24\n");
    otherDevice = std::make_unique<SessionController>(
        std::make_unique<DeviceContextService>(identity, [] {
            return DeviceContextService::Metadata{QStringLiteral("  WORKSHOP-PC "), QStringLiteral("Windows 23H2")};
        }),
        std::make_unique<SessionIpService>(echo.baseUrl().resolved(QUrl(QStringLiteral("/ip")))));
    auto claiming = otherDevice->claimAndBind(uid);
    ASSERT_TRUE(settle([&] { return claiming.isReady(); }));
    // Only the claim matters here; the other computer's own listener would outlive this one's
    // sign-in identity, which both share in this process.
    otherDevice.reset();

    ASSERT_NO_FATAL_FAILURE(expectSignedOutBy(QStringLiteral("WORKSHOP-PC"), QStringLiteral("198.51.100.24")));
    // The computer that lost the seat left the new holder's record alone.
    const std::optional<ActiveSession> held = seat(company, uid);
    ASSERT_TRUE(held);
    EXPECT_NE(held->deviceId, thisComputer);
    EXPECT_EQ(held->deviceName, QStringLiteral("  WORKSHOP-PC "));
}

// The same kick with two instances of the application, each its own process on the one back end:
// the second computer signs in and takes the seat, the first shows why it was signed out.
TEST_F(SignInFlowTest, ASecondInstanceSigningInSignsTheFirstOutWithTheReason)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KORVALINE_DATABASE_PATH"), settings.databasePath);
    environment.insert(QStringLiteral("KORVALINE_OUTBOX_DIR"), settings.outboxDir);
    kickedByASecondInstance(environment);
}

// Both instances on the firm's server, each over its own connection.
TEST_F(SignInFlowOnServerTest, ASecondInstanceSigningInSignsTheFirstOutWithTheReason)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KORVALINE_BACKEND_URL"), server->url());
    environment.insert(QStringLiteral("KORVALINE_BACKEND_CERT_SHA256"), server->fingerprint());
    kickedByASecondInstance(environment);
}

// A choice in the sign-in page's menus whose preference cannot be written: the error escapes the
// menu's click handler, reaches the one error dialog, and the application goes on.
TEST_F(SignInFlowTest, AFailedPreferenceWriteFromTheSignInMenusShowsTheErrorDialog)
{
    AppErrorHandler::install();
    AppErrorDialog::installAsErrorPresenter();
    openSplash();
    LoginPage *login = arriveAt<LoginPage>();
    ASSERT_TRUE(login);
    // A file stands where the preferences folder would be created, so no write can land.
    QFile blocker(dir.filePath(QStringLiteral("blocked")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    LocalPreferences::resetInstanceForTesting(dir.filePath(QStringLiteral("blocked/prefs")));

    for (const char *menuName : {"loginThemeMenu", "loginLanguageMenu"}) {
        auto *menu = login->findChild<AppIconPopupMenuButton *>(QString::fromLatin1(menuName));
        ASSERT_TRUE(menu) << menuName;
        QTest::mouseClick(menu, Qt::LeftButton);
        ASSERT_TRUE(menu->isMenuOpen()) << menuName;
        const auto items = menu->menu()->findChildren<QAbstractButton *>();
        ASSERT_FALSE(items.isEmpty());
        // The first entry: the system theme, and the language already in use.
        QTest::mouseClick(items.first(), Qt::LeftButton);
        EXPECT_FALSE(menu->isMenuOpen()) << menuName;
        ASSERT_TRUE(settle([] { return AppErrorHandler::isDialogShowing(); })) << menuName;
        // The dialog on top: the one closed before may still be on its way out.
        QWidget *dialog = navigator->topRoute()->widget();
        auto *message = dialog->findChild<QLabel *>(QStringLiteral("errorDialogMessage"));
        ASSERT_TRUE(message);
        // The message names where the write failed.
        EXPECT_TRUE(message->text().contains(QStringLiteral("blocked/prefs"))) << message->text().toStdString();
        dialog->findChild<VyrelButton *>(QStringLiteral("errorDialogClose"))->click();
        ASSERT_TRUE(settle([&] { return !AppErrorHandler::isDialogShowing() && page<LoginPage>() == login; }));
    }
    LocalPreferences::resetInstanceForTesting(dir.filePath(QStringLiteral("prefs")));
}

// Not a check: the shell a new firm's founder lands in, for the README. Run with
// --gtest_also_run_disabled_tests and KORVALINE_SCREENSHOT_DIR set.
TEST_F(SignInFlowTest, DISABLED_CaptureTheShellAfterSignUp)
{
    const QString dir = qEnvironmentVariable("KORVALINE_SCREENSHOT_DIR");
    ASSERT_FALSE(dir.isEmpty());
    AppFontLoader::ensureLoaded();
    ASSERT_NO_FATAL_FAILURE(signUpThroughTheScreens(QSize(1280, 720)));
    ASSERT_TRUE(arriveAt<AppShellPage>());
    for (const bool dark : {false, true}) {
        AppSettings::instance().setThemeMode(dark ? AppSettings::ThemeMode::Dark : AppSettings::ThemeMode::Light);
        testsupport::waitUntil([] { return false; }, 700);
        navigator->grab().save(QDir(dir).filePath(dark ? QStringLiteral("shell-after-sign-up-dark.png")
                                                       : QStringLiteral("shell-after-sign-up-light.png")));
    }
    AppSettings::instance().setThemeMode(AppSettings::ThemeMode::System);
}

} // namespace
