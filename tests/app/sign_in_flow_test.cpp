#include "app/widgets/app_error_dialog.h"
#include "common/widgets/app_icon_popup_menu_button.h"
#include "common/widgets/app_secondary_button.h"
#include "common/widgets/app_snack_bar.h"
#include "common/widgets/vyrel_button.h"
#include "core/localization/label_translation.h"
#include "core/startup/app_repository_registry.h"
#include "core/stores/local_preferences.h"
#include "features/auth/repositories/session_repository.h"
#include "tests/app/sign_in_flow_fixture.h"
#include "ui/application/app_error_handler.h"

#include <QFile>
#include <QLabel>
#include <QTest>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

using accounts::succeed;
using accounts::valueOf;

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
    DeviceContextService otherContext(identity, [] {
        return DeviceContextService::Metadata{QStringLiteral("  WORKSHOP-PC "), QStringLiteral("Windows 23H2")};
    });
    SessionIpService otherIp(echo.baseUrl().resolved(QUrl(QStringLiteral("/ip"))));
    // Only its claim is played: a second watcher in this process would share this computer's
    // sign-in, and hear that sign-in end as a refusal of its own.
    const SessionDeviceContext workshop = valueOf(otherContext.collect());
    const std::optional<QString> workshopIp = valueOf(otherIp.fetchPublicIp());
    succeed(AppRepositoryRegistry::sessionRepository()->claimActiveSession(
        workshop, workshopIp, QUuid::createUuid().toString(QUuid::WithoutBraces), uid));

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

} // namespace
