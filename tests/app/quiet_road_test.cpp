/*
 * Walks one scripted session through the application's real screens, from sign-up to sign-out, and
 * fails when a warning was logged on the way. QuietRoadTest holds both the walk and the message
 * capture, so each test runs the walk first and then reads what the capture gathered. The server
 * variant changes only the back end, and afterwards also searches the server's own output for
 * refused requests. The capture's state sits in function statics, because a Qt message handler is
 * a plain function with no object to reach.
 */
#include "common/widgets/app_secondary_button.h"
#include "common/widgets/vyrel_button.h"
#include "cloud/documents/get_options.h"
#include "core/firebase/firebase_service.h"
#include "core/services/firebase_reachability_service.h"
#include "features/auth/controllers/auth_controller.h"
#include "features/calculator/controllers/tank_configurator_controller.h"
#include "features/calculator/pages/tank_configurator_page.h"
#include "features/offers/controllers/offers_list_controller.h"
#include "features/offers/pages/pdf_viewer_screen.h"
#include "features/offers/pages/price_adjustment/create_offer/create_offer_autocomplete_text_field.h"
#include "features/offers/pages/price_adjustment/create_offer/create_offer_page.h"
#include "features/offers/pages/price_adjustment/create_offer/create_offer_submit_button.h"
#include "features/offers/pages/price_adjustment/create_offer/create_offer_user_info_card.h"
#include "features/offers/pages/price_adjustment/price_adjustment_page.h"
#include "features/settings/controllers/user_form_controller.h"
#include "features/settings/controllers/user_form_save_handler.h"
#include "features/settings/controllers/users_controller.h"
#include "tests/app/sign_in_flow_fixture.h"
#include "tests/support/korvaline_server_process.h"
#include "ui/shell/app_shell_controller.h"

#include <QLineEdit>
#include <QMutex>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using accounts::valueOf;

// Every warning, critical or fatal message written while it exists, passed on to the handler it
// replaced.
class WarningCapture {
public:
    // Qt returns the handler being replaced, and it is kept both for forwarding and for putting
    // back on destruction. Only one capture may exist at a time: a second would store handle as
    // its own predecessor, and handle would then call itself without end.
    WarningCapture() { previous() = qInstallMessageHandler(&WarningCapture::handle); }
    ~WarningCapture() { qInstallMessageHandler(previous()); }

    QStringList lines() const
    {
        // Messages can come from any thread, so the list is copied under the same lock that guards
        // the appends.
        const QMutexLocker lock(&mutex());
        return collected();
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        // The offscreen platform the suite runs on says this of every popup; a desktop's does not.
        const bool offscreenPlatform = message == QLatin1String("This plugin does not support propagateSizeHints()");
        if (type != QtDebugMsg && type != QtInfoMsg && !offscreenPlatform) {
            const QMutexLocker lock(&mutex());
            collected().append(message);
        }
        if (previous())
            previous()(type, context, message);
    }
    static QtMessageHandler &previous()
    {
        static QtMessageHandler handler = nullptr;
        return handler;
    }
    static QStringList &collected()
    {
        static QStringList lines;
        return lines;
    }
    static QMutex &mutex()
    {
        static QMutex m;
        return m;
    }
};

// A new firm's first session through the application's own wiring: sign-up and verification, the
// configurator, an offer, the users list open while the founder saves a colleague and then their
// own record, and a sign-out. None of it writes a warning.
class QuietRoadTest : public SignInFlowTest {
protected:
    void TearDown() override
    {
        // The controllers are shared instances that outlive the test. The users list's reset is
        // awaited so that it has finished before the base fixture's own teardown starts.
        QCoro::waitFor(settings::UsersController::instance().reset());
        OffersListController::resetInstanceForTesting();
        SignInFlowTest::TearDown();
    }

    // The ASSERT macros here return from this function alone, so a caller has to wrap it in
    // ASSERT_NO_FATAL_FAILURE or its test would carry on after a broken step. Each click is
    // followed by a wait for the page it should open.
    void walkTheRoad()
    {
        ASSERT_NO_FATAL_FAILURE(signUpThroughTheScreens(QSize(1280, 860)));
        ASSERT_TRUE(arriveAt<AppShellPage>());
        ASSERT_TRUE(settle([&] { return !AuthPostGateController::instance().isRunning(); }));
        const QString company = CompanyContext::instance().companyId();
        const AppUser founder = *controller().currentUser();

        // An offer from the configurator.
        AppShellController::instance().selectTab(AppShellController::kConfiguratorTab);
        calculator::TankConfiguratorController &configurator = calculator::tankConfigController();
        configurator.setAFull(3);
        configurator.setBFull(2);
        configurator.setHFull(2);
        calculator::TankConfiguratorPage *configuratorPage = nullptr;
        ASSERT_TRUE(settle([&] {
            configuratorPage = visibleChild<calculator::TankConfiguratorPage>(topPage());
            return configuratorPage != nullptr;
        }));
        QWidget *primary = nullptr;
        ASSERT_TRUE(settle([&] {
            primary = visibleChild<QWidget>(configuratorPage, QStringLiteral("configuratorPrimaryAction"));
            // A disabled widget ignores mouse clicks, so the click waits until the button is
            // enabled and not merely visible.
            return primary && primary->isEnabled();
        }));
        QTest::mouseClick(primary, Qt::LeftButton);
        ASSERT_TRUE(settle([&] { return page<offers::PriceAdjustmentPage>() != nullptr; }));
        QWidget *confirm = nullptr;
        ASSERT_TRUE(settle([&] {
            confirm = visibleChild<QWidget>(topPage(), QStringLiteral("price_adjustment_confirm_button"));
            return confirm && confirm->isEnabled();
        }));
        QTest::mouseClick(confirm, Qt::LeftButton);
        ASSERT_TRUE(settle([&] { return page<offers::CreateOfferPage>() != nullptr; }));
        offers::CreateOfferPage *form = page<offers::CreateOfferPage>();
        // Read before the submit, while the form is sure to be there; the number then names the
        // stored document to look for.
        const QString number = form->offerNumber();
        form->userInfoCard()->customerTitleField()->setText(QStringLiteral("Kaya Tarım"));
        form->userInfoCard()->cityField()->setText(QStringLiteral("Konya"));
        QTest::mouseClick(form->submitButton(), Qt::LeftButton);
        ASSERT_TRUE(settle([&] { return page<offers::PdfViewerScreen>() != nullptr; }));
        // Both values go into one arg call, which fills %1 and %2 in a single pass, so a percent
        // sign inside the company id could not be taken for a placeholder.
        ASSERT_TRUE(valueOf(store->doc(QStringLiteral("companies/%1/modular_tank/root/offers/%2").arg(company, number)).get()).exists());
        while (navigator->routes().size() > 1)
            navigator->maybePop();
        ASSERT_TRUE(arriveAt<AppShellPage>());

        // The users list follows the firm's users while the founder adds a colleague and then
        // saves their own record.
        settings::UsersController &users = settings::UsersController::instance();
        QCoro::waitFor(users.startWatching());
        ASSERT_TRUE(settle([&] { return !users.isLoading() && users.users().size() == 1; }));
        {
            // No record is passed for a new user; the second argument is the founder, who does the
            // adding. The block ends the form controller's life before the list is reloaded.
            settings::UserFormController adding(std::nullopt, founder);
            settings::UserFormInput input;
            input.email = QStringLiteral("colleague@tankworks.test");
            input.name = QStringLiteral("Deniz Colleague");
            input.temporaryPassword = QString::fromLatin1(kPassword);
            input.confirmation = input.temporaryPassword;
            const settings::UserFormSaveOutcome added = QCoro::waitFor(settings::UserFormSaveHandler::save(adding, input, std::nullopt));
            ASSERT_TRUE(added.saved) << added.messageKey.toStdString();
        }
        QCoro::waitFor(users.reloadAfterEditor());
        ASSERT_TRUE(settle([&] { return users.users().size() == 2 && !users.isLoading(); }));
        {
            settings::UserFormController editing(founder, founder);
            settings::UserFormInput input;
            input.email = founder.email();
            input.name = QStringLiteral("Founder Renamed");
            const settings::UserFormSaveOutcome saved = QCoro::waitFor(settings::UserFormSaveHandler::save(editing, input, std::nullopt));
            ASSERT_TRUE(saved.saved) << saved.messageKey.toStdString();
        }
        QCoro::waitFor(users.reloadAfterEditor());
        // A rename leaves the count at two, so the list is searched for the new name instead, and
        // loading must also be over.
        ASSERT_TRUE(settle([&] {
            for (const AppUser &user : users.users()) {
                if (user.name() == QStringLiteral("Founder Renamed"))
                    return !users.isLoading();
            }
            return false;
        }));

        // Nothing above stops the users list, so the sign-out happens with it still open; its
        // reset comes only in TearDown.
        const QString signOutFailure = accounts::failureText(controller().signOut());
        EXPECT_TRUE(signOutFailure.isEmpty()) << signOutFailure.toStdString();
        ASSERT_TRUE(arriveAt<LoginPage>());
    }

    // As a fixture member it is in place before SetUp and goes after TearDown, so what SetUp logs
    // is covered too, while the tests read the lines before TearDown runs.
    WarningCapture warnings;
};

class QuietRoadOnServerTest : public QuietRoadTest {
protected:
    void chooseBackend(cloud::DeploymentSettings &settings) override
    {
        const testsupport::ServerForClient started =
            testsupport::startServerFor(server, dir.filePath(QStringLiteral("server")), settings);
        // This comes first because an unavailable server also carries a failure text, which the
        // assertion below would count as an error instead of a skip.
        if (started.unavailable)
            GTEST_SKIP() << started.failure.toStdString();
        ASSERT_TRUE(started.failure.isEmpty()) << started.failure.toStdString();
    }

    std::optional<testsupport::KorvalineServerProcess> server;
};

TEST_F(QuietRoadTest, AFreshFirmsFirstSessionWritesNoWarning)
{
    ASSERT_NO_FATAL_FAILURE(walkTheRoad());
    EXPECT_EQ(warnings.lines(), QStringList());
}

// On the firm's server the client asks only what the rules let it ask: the server logs a refusal
// for none of its requests.
TEST_F(QuietRoadOnServerTest, AFreshFirmsFirstSessionWritesNoWarningAndIsRefusedNothing)
{
    ASSERT_NO_FATAL_FAILURE(walkTheRoad());
    EXPECT_EQ(warnings.lines(), QStringList());
    // The output is copied before the read further down, which is meant to be refused, so that
    // refusal cannot be counted among the walk's.
    const QString log = QString::fromUtf8(server->output());
    QStringList refusals;
    for (const QString &line : log.split(QLatin1Char('\n'))) {
        if (line.contains(QStringLiteral("event=refused")))
            refusals << line;
    }
    EXPECT_EQ(refusals, QStringList()) << log.toStdString();

    // Signed out, the probe still finds the server, and the read it used to make is refused as
    // before.
    EXPECT_TRUE(QCoro::waitFor(FirebaseReachabilityService::isReachable(1)));
    // Source::Server rules out an answer from a local cache. Either code counts as a refusal; a
    // read that succeeded would match neither.
    const QString code = accounts::failureText(
        FirebaseService::instance().firestore().collection(QStringLiteral("companies")).limit(1).get(cloud::GetOptions{cloud::Source::Server}));
    EXPECT_TRUE(code == QLatin1String("unauthenticated") || code == QLatin1String("permission-denied")) << code.toStdString();
}

} // namespace
