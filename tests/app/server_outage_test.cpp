#include "app/widgets/connectivity_blocking_overlay.h"
#include "app/widgets/connectivity_retry_button.h"
#include "common/widgets/app_primary_button.h"
#include "core/services/backend_outage.h"
#include "core/services/firebase_connectivity_blocked_exception.h"
#include "core/services/firebase_connectivity_guard.h"
#include "core/services/network_controller.h"
#include "core/utils/detached_task.h"
#include "features/parameters/controllers/parameters_controller.h"
#include "features/parameters/pages/parameters_page.h"
#include "features/parameters/widgets/settings_save_button.h"
#include "tests/app/sign_in_flow_fixture.h"
#include "tests/core/support/log_capture.h"
#include "tests/support/cutting_proxy.h"

#include "cloud/backend/back_end_session.h"
#include "cloud/remote/backend_connection.h"

#include <QLabel>
#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Field = features::parameters::ParametersController::Field;
using features::parameters::ParametersPage;

// The firm's manager at work on the firm's server when the server stops.
class ServerOutageTest : public SignInFlowOnServerTest {
protected:
    void SetUp() override
    {
        SignInFlowOnServerTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(signUpThroughTheScreens(QSize(1000, 700)));
        ASSERT_TRUE(arriveAt<AppShellPage>());
    }

    ParametersPage *openParameters()
    {
        DetachedTask::start(ParametersPage::open(navigator.get()));
        ParametersPage *page = nullptr;
        settle([&] { return (page = this->page<ParametersPage>()) != nullptr; });
        return page;
    }

    QString serverSentence(const char *key) const
    {
        return LabelTranslation::translate(QString::fromLatin1(key)).replace(QLatin1String("{server}"), server->url());
    }
};

// A save the moment the server stops: the alert says the change was not saved and names the
// server by its configured address, with no code and no error dialog; and the shell says the
// server is out of reach.
TEST_F(ServerOutageTest, ASaveWhileTheServerIsDownNamesTheServerAndTheShellSaysItIsOutOfReach)
{
    ParametersPage *page = openParameters();
    ASSERT_TRUE(page);
    type(page->field(Field::KdvRate), QStringLiteral("10"));
    ASSERT_TRUE(page->saveButton()->hasPressAction());
    EXPECT_FALSE(gate->isOverlayShown());
    EXPECT_EQ(NetworkController::instance().serverAddress(), server->url());

    server->kill();
    QTest::mouseClick(page->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(settle([&] { return !toastText().isEmpty() && !page->isSaving(); }));
    EXPECT_EQ(toastText(), serverSentence("connectivity_server_write_not_saved"));
    EXPECT_FALSE(toastText().contains(QLatin1String("unavailable")));
    EXPECT_FALSE(AppErrorHandler::isDialogShowing());
    EXPECT_TRUE(page->saveButton()->hasPressAction()) << "the edit is still there to retry";

    ASSERT_TRUE(settle([&] { return gate->isOverlayShown(); }));
    EXPECT_EQ(gate->overlay()->titleText(), LabelTranslation::translate(QStringLiteral("connectivity_reconnecting_title")));
}

// The server stops and the user presses Try Again on the overlay; the server starts again while
// that check may still be running. Without another press the overlay goes for good once the
// server is back, and the screen does what it did before: the change is saved.
TEST_F(ServerOutageTest, TryAgainDuringAnOutageLeavesAUsableScreenOnceTheServerIsBack)
{
    ParametersPage *page = openParameters();
    ASSERT_TRUE(page);
    server->kill();
    ASSERT_TRUE(settle([&] { return gate->isOverlayShown(); }));
    gate->overlay()->retryButton()->button()->click();
    ASSERT_TRUE(server->start()) << server->error().toStdString();

    NetworkController &network = NetworkController::instance();
    ASSERT_TRUE(settle([&] { return !network.isChecking() && !network.isReconnecting() && !gate->isOverlayShown(); }));
    type(page->field(Field::KdvRate), QStringLiteral("12"));
    QTest::mouseClick(page->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(settle([&] { return !page->isSaving() && !page->saveButton()->hasPressAction(); })) << toastText().toStdString();
    EXPECT_FALSE(gate->isOverlayShown());
    EXPECT_FALSE(AppErrorHandler::isDialogShowing());
}

// A server that hangs keeps the line open, so only a check can tell. The check that a guarded
// call or the return to the front starts, driven on the application's clock, raises the banner;
// it speaks of the firm's server by its address, not of the internet connection.
TEST_F(ServerOutageTest, AHungServerShowsTheBannerOnceACheckFindsItSilent)
{
    AppClock::setInstanceForTesting(clock);
    NetworkController &network = NetworkController::instance();
    ASSERT_TRUE(drive([&] { return !network.isChecking(); }));
    FirebaseConnectivityGuard::forgetVerifiedAccess();
    server->freeze();
    EXPECT_FALSE(gate->isOverlayShown());

    auto checking = network.checkNow();
    ASSERT_TRUE(drive([&] { return checking.isReady(); }));
    EXPECT_EQ(resultOf(std::move(checking)), ConnectivityCheckResult::firebaseUnreachable());
    ASSERT_TRUE(gate->isOverlayShown());
    EXPECT_EQ(gate->overlay()->titleText(), LabelTranslation::translate(QStringLiteral("connectivity_database_unreachable_title")));
    EXPECT_EQ(gate->overlay()->messageText(), serverSentence("connectivity_server_unreachable_message"));
    server->kill();
}

// A firm's server that accepts the connection and never answers (stopped, not ended): the splash
// names it by its address when its check runs out of time, without a minute of automatic
// retries first, and standard error says the same.
class SilentServerAtStartTest : public SignInFlowOnServerTest {};

TEST_F(SilentServerAtStartTest, TheSplashNamesTheSilentServerByItsAddressWithinItsLimit)
{
    AppClock::setInstanceForTesting(clock);
    server->freeze();
    LogCapture log;
    openSplash();
    ASSERT_TRUE(drive([&] { return splash && splash->notice(); }, std::chrono::seconds(30)));
    EXPECT_LE(clock->elapsedMilliseconds(), std::chrono::milliseconds(SplashController::kConnectivityLimit).count() + 50)
        << "one pass under the splash's limit, no automatic retry";
    EXPECT_EQ(splash->automaticRetryCount(), 0);
    const QString sentence = LabelTranslation::translate(QStringLiteral("connectivity_server_unreachable_message"))
                                 .replace(QLatin1String("{server}"), server->url());
    EXPECT_TRUE(splash->notice()->message()->text().contains(server->url())) << splash->notice()->message()->text().toStdString();
    EXPECT_FALSE(splash->notice()->message()->text().contains(QLatin1String("internet")));
    const QStringList warnings = log.warnings().filter(server->url());
    ASSERT_EQ(warnings.size(), 1) << log.captured().join(u'\n').toStdString();
    EXPECT_TRUE(warnings.first().contains(sentence)) << warnings.first().toStdString();
    server->kill();
}

// The manager's computer reaches the server through a line that the test cuts: before the
// server hears a save, or after it saved but before its answer arrives.
class CutLineTest : public ServerOutageTest {
protected:
    void chooseBackend(cloud::DeploymentSettings &settings) override
    {
        ServerOutageTest::chooseBackend(settings);
        if (IsSkipped() || HasFatalFailure())
            return;
        proxy.emplace(quint16(server->port()));
        testsupport::pointAtServer(settings, QStringLiteral("wss://127.0.0.1:%1").arg(proxy->port()), server->fingerprint());
    }

    QString proxiedSentence(const char *key) const
    {
        return LabelTranslation::translate(QString::fromLatin1(key)).replace(QLatin1String("{server}"), NetworkController::instance().serverAddress());
    }

    // Types `rate` into the parameters page (opened again after a save that closed it), saves
    // with the line armed to be cut as `cut` says, and returns what the application then told
    // the user.
    QString saveWithCut(const QString &rate, testsupport::CuttingProxy::Cut cut, const QString &expected)
    {
        // The firm's settings (and the screens' reads) arrive first: the page takes its starting
        // values from them when it opens, and a state still arriving would take the cut below for
        // itself.
        const std::shared_ptr<cloud::BackendConnection> line = core->app(cloud::BackEndSession::kDefaultName)->connection();
        EXPECT_TRUE(settle([&] { return line->isSettled(); })) << "the application's reads never settled";
        QPointer<ParametersPage> page = this->page<ParametersPage>();
        if (!page)
            page = openParameters();
        if (!page) {
            ADD_FAILURE() << "the parameters page did not open";
            return {};
        }
        type(page->field(Field::KdvRate), rate);
        if (!page->saveButton()->hasPressAction()) {
            ADD_FAILURE() << "the rate " << rate.toStdString() << " left nothing to save";
            return {};
        }
        // The save checks the line first unless a check is fresh: that check is made now, so the
        // cut falls on the save itself.
        auto checking = []() -> QCoro::Task<bool> {
            try {
                co_await FirebaseConnectivityGuard::requireAccess();
                co_return true;
            } catch (const FirebaseConnectivityBlockedException &) {
                co_return false;
            }
        }();
        settle([&] { return checking.isReady(); });
        EXPECT_TRUE(resultOf(std::move(checking))) << "the server was out of reach before the save";
        // The cut falls on the next bytes of any line: nothing else is awaited from the server
        // now (a list's first page still arriving would take it), so the first it says after the
        // click is about the save.
        EXPECT_TRUE(settle([&] { return line->isSettled(); })) << "the application's reads never settled before the save";
        proxy->arm(cut);
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        // A save that stands closes the page, and what else the application says (a listener
        // that lost its line) may take the toast's place: every toast shown counts.
        QStringList shown;
        settle([&] {
            if (!toastText().isEmpty() && (shown.isEmpty() || shown.last() != toastText()))
                shown << toastText();
            return shown.contains(expected) && (!page || !page->isSaving());
        });
        EXPECT_EQ(proxy->cuts(), 1);
        return shown.contains(expected) ? expected : shown.join(QLatin1String(" | "));
    }

    std::optional<testsupport::CuttingProxy> proxy;
};

// The application asks the server what became of the save on the next connection, and the page
// says saved or not saved as it is; only a server that stays away leaves it saying that the change
// may or may not have been saved.
TEST_F(CutLineTest, ASaveWhoseAnswerWasCutSaysSavedOrNotSavedAsItLanded)
{
    using Cut = testsupport::CuttingProxy::Cut;
    const QString saved = LabelTranslation::translate(QStringLiteral("parameters_saved"));
    EXPECT_EQ(saveWithCut(QStringLiteral("10"), Cut::OnServerReply, saved), saved);
    const QString notSaved = proxiedSentence("connectivity_server_write_not_saved");
    EXPECT_EQ(saveWithCut(QStringLiteral("11"), Cut::OnClientSend, notSaved), notSaved);
    EXPECT_FALSE(AppErrorHandler::isDialogShowing());

    // New lines lead nowhere: the answer is cut and the server stays out of reach.
    quint16 nowhere = 0;
    {
        QTcpServer closed;
        ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
        nowhere = closed.serverPort();
    }
    proxy->setServerPort(nowhere);
    // Not the deployment's long wait for a server that may come back.
    core->app(cloud::BackEndSession::kDefaultName)->connection()->setOutcomeWaitMs(300);
    const QString unconfirmed = proxiedSentence("connectivity_server_write_unconfirmed");
    EXPECT_EQ(saveWithCut(QStringLiteral("12"), Cut::OnServerReply, unconfirmed), unconfirmed);
    EXPECT_NE(unconfirmed, notSaved);
    EXPECT_FALSE(AppErrorHandler::isDialogShowing());
}

} // namespace
