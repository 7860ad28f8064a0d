#pragma once

#include "app/app_wiring.h"
#include "common/inputs/app_labeled_text_field.h"
#include "common/widgets/app_secondary_button.h"
#include "core/localization/label_translation.h"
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
#include "ui/application/app_error_handler.h"

#include <QLineEdit>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

using namespace app;
using namespace features;
using namespace features::auth;
using namespace features::shell;

inline constexpr const char *kOwner = "owner@tankworks.test";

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
        SessionRevocationNoticeStore::instance().clear();
        AppVersionService::setVersionForTesting(std::nullopt);
        AppErrorHandler::resetForTesting();
        SplashFixture::TearDown();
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
            accounts::valueOf(store->doc(QStringLiteral("companies/%1/users/%2/active_session/current").arg(company, uid)).get());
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
        LoginSessionRevocationBanner *banner = login->revocationBanner();
        // The page can come up while the sign-out that brought it there is still finishing; the
        // check waits for all of it rather than reading a state halfway through.
        ASSERT_TRUE(settle([&] {
            return banner->isVisible() && !controller().isSignedIn() && !controller().isLoading() &&
                   !SessionController::instance().isRemoteRevocationInProgress();
        }));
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
    LoopbackHttpServer echo;
};

// The installation pointed at a real korvaline-server, started for the test on a loopback port
// with a throwaway certificate.
class SignInFlowOnServerTest : public SignInFlowTest {
protected:
    void chooseBackend(cloud::DeploymentSettings &settings) override
    {
        const testsupport::ServerForClient started =
            testsupport::startServerFor(server, dir.filePath(QStringLiteral("server")), settings);
        if (started.unavailable)
            GTEST_SKIP() << started.failure.toStdString();
        ASSERT_TRUE(started.failure.isEmpty()) << started.failure.toStdString();
    }

    std::optional<testsupport::KorvalineServerProcess> server;
};
