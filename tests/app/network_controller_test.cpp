#include "app/widgets/connectivity_blocking_overlay.h"
#include "cloud/remote/backend_connection.h"
#include "app/widgets/connectivity_gate.h"
#include "app/widgets/connectivity_retry_button.h"
#include "app/widgets/connectivity_retry_indicator.h"
#include "common/widgets/app_primary_button.h"
#include "core/lifecycle/app_lifecycle.h"
#include "core/localization/label_translation.h"
#include "core/services/connectivity_refresh_coordinator.h"
#include "core/services/firebase_connectivity_blocked_exception.h"
#include "engine/engine.h"
#include "tests/core/support/connectivity_fixture.h"
#include "tests/core/support/task_result.h"
#include "ui/navigation/app_navigator.h"
#include "ui/navigation/app_page_route.h"
#include "ui/navigation/navigation_service.h"

#include <QTcpServer>
#include <QTest>

#include <memory>

using namespace app;
using namespace features;

namespace {

using namespace std::chrono_literals;

// The application's navigator with the connectivity gate over its one page, the back end in use
// and two live lists that count their restarts.
class NetworkControllerTest : public ConnectivityFixture {
protected:
    void SetUp() override
    {
        ConnectivityFixture::SetUp();
        LabelTranslation::setCurrentLanguage(QStringLiteral("en"));
        ConnectivityRefreshCoordinator::setListStarters({
            [this]() -> QCoro::Task<void> {
                restarts << QStringLiteral("offers");
                co_await listRelease;
            },
            [this]() -> QCoro::Task<void> {
                restarts << QStringLiteral("orders");
                co_return;
            },
        });
        navigator = std::make_unique<AppNavigator>();
        navigator->resize(800, 600);
        page = new QWidget;
        navigator->push(new AppPageRoute([this] { return page; }), false);
        navigator->show();
        NavigationService::setNavigator(navigator.get());
        gate = ConnectivityGate::attach(navigator.get());
        NetworkController::instance().setSplashActive(false);
    }

    void TearDown() override
    {
        NavigationService::setNavigator(nullptr);
        navigator.reset();
        ConnectivityFixture::TearDown();
    }

    // Runs `task` to its end, moving the clock a millisecond at a time.
    template <class T>
    T drive(QCoro::Task<T> task)
    {
        for (int step = 0; step < 30000 && !task.isReady(); ++step)
            clock->advance(1ms);
        return resultOf(task);
    }

    bool guardedCallBlocked()
    {
        try {
            drive(FirebaseConnectivityGuard::requireAccess());
            return false;
        } catch (const FirebaseConnectivityBlockedException &) {
            return true;
        }
    }

    QStringList restarts;
    Completer<void> listRelease;
    std::unique_ptr<AppNavigator> navigator;
    QWidget *page = nullptr;
    ConnectivityGate *gate = nullptr;
};

TEST_F(NetworkControllerTest, ABlockedCallRaisesTheGateAndASuccessfulRetryLowersItRestartingTheListsOnce)
{
    useBackEnd();
    NetworkController &network = NetworkController::instance();
    probeAnswer = QStringLiteral("unavailable");
    ASSERT_TRUE(guardedCallBlocked());

    EXPECT_TRUE(network.isBlocked());
    EXPECT_TRUE(gate->isOverlayShown());
    EXPECT_EQ(gate->overlay()->titleText(), QStringLiteral("Server unreachable"));
    EXPECT_EQ(gate->overlay()->messageText(),
              QStringLiteral("The server could not be reached. Check your internet connection and try again."));
    // The back action is refused while the overlay is up.
    QTest::keyClick(gate, Qt::Key_Escape);
    navigator->handleBackRequest();
    EXPECT_EQ(navigator->routes().size(), 1);

    // The server answers again; the user taps "Try Again".
    probeAnswer = QStringLiteral("ok");
    gate->overlay()->retryButton()->button()->click();
    EXPECT_FALSE(network.isBlocked());
    EXPECT_FALSE(gate->isOverlayShown());
    EXPECT_TRUE(network.isChecking());
    EXPECT_EQ(restarts, QStringList{QStringLiteral("offers")}); // started, still running

    // The progress stays for 1.2 s from the tap, however quick the check was; more taps in
    // that time are ignored.
    auto tapAgain = network.retryBlockedState();
    EXPECT_TRUE(tapAgain.isReady());
    clock->advance(1199ms);
    EXPECT_TRUE(network.isChecking());
    EXPECT_TRUE(gate->overlay()->retryButton()->indicator()->isVisibleTo(gate->overlay()));
    clock->advance(1ms);
    EXPECT_FALSE(network.isChecking());

    // More recoveries while the restart still runs: a further check and a blocked-and-back flap.
    EXPECT_EQ(resultOf(network.checkNow()), ConnectivityCheckResult::allClear());
    network.applyCheckResult(ConnectivityCheckResult::firebaseUnreachable());
    network.applyCheckResult(ConnectivityCheckResult::allClear());
    listRelease.complete();
    EXPECT_EQ(restarts, (QStringList{QStringLiteral("offers"), QStringLiteral("orders")}));
    EXPECT_EQ(countEvents(QStringLiteral("probe")), 5); // 3 blocked attempts, the retry, the check

    // A later blocked-to-reachable transition restarts the lists again.
    network.applyCheckResult(ConnectivityCheckResult::firebaseUnreachable());
    network.applyCheckResult(ConnectivityCheckResult::allClear());
    EXPECT_EQ(restarts.size(), 4);
}

// The line to the firm's server is lost (here: nobody listens on its port): the overlay says the
// application is reconnecting, unless the device has no network at all, and once the line is
// back a check clears what is left of the outage.
TEST_F(NetworkControllerTest, ALostServerConnectionShowsReconnectingUntilItIsBack)
{
    useBackEnd();
    NetworkController &network = NetworkController::instance();
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    auto connection = std::make_shared<cloud::BackendConnection>(QUrl(QStringLiteral("wss://127.0.0.1:%1").arg(port)), QString());
    network.followBackendConnection(connection);
    EXPECT_FALSE(network.isBlocked());

    connection->open();
    ASSERT_TRUE(testsupport::waitUntil([&] { return network.isReconnecting(); }));
    EXPECT_TRUE(gate->isOverlayShown());
    EXPECT_EQ(gate->overlay()->titleText(), QStringLiteral("Reconnecting to the server"));
    EXPECT_EQ(gate->overlay()->messageText(),
              QStringLiteral("The connection to the server was lost and is being restored. You can carry on where you left off as soon as the server answers."));

    network.applyCheckResult(ConnectivityCheckResult::noDeviceNetwork());
    EXPECT_EQ(gate->overlay()->titleText(), QStringLiteral("No network connection"));
    network.applyCheckResult(ConnectivityCheckResult::firebaseUnreachable());
    EXPECT_EQ(gate->overlay()->titleText(), QStringLiteral("Reconnecting to the server"));

    // What the connection says once its handshake on a new line is done.
    Q_EMIT connection->reconnectingChanged(false);
    EXPECT_FALSE(network.isReconnecting());
    ASSERT_TRUE(testsupport::waitUntil([&] { return !network.isBlocked(); }));
    EXPECT_FALSE(gate->isOverlayShown());

    network.followBackendConnection(nullptr);
}

// The server stops and the user presses Try Again; the server comes back while that check is
// still waiting for it, the line is made again and its own check finds the server. The Try Again's
// check ends later, having found the server away on every attempt: what it found is older than
// the line coming back and is not shown. The same holds for a guarded call's check.
TEST_F(NetworkControllerTest, AChecksResultOlderThanTheLineComingBackIsDropped)
{
    useBackEnd();
    NetworkController &network = NetworkController::instance();
    auto connection = std::make_shared<cloud::BackendConnection>(QUrl(QStringLiteral("wss://127.0.0.1:9")), QString());
    network.followBackendConnection(connection);
    Q_EMIT connection->reconnectingChanged(true);
    probeAnswer = QStringLiteral("unavailable");
    ASSERT_TRUE(guardedCallBlocked());
    ASSERT_TRUE(gate->isOverlayShown());

    probeAnswer = QStringLiteral("hang");
    gate->overlay()->retryButton()->button()->click();
    ASSERT_TRUE(network.isChecking());
    probeAnswer = QStringLiteral("ok");
    Q_EMIT connection->reconnectingChanged(false);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !network.isBlocked(); }));
    EXPECT_FALSE(gate->isOverlayShown());

    probeAnswer = QStringLiteral("unavailable");
    for (int step = 0; step < 30000 && network.isChecking(); ++step)
        clock->advance(1ms);
    EXPECT_FALSE(network.isChecking());
    EXPECT_FALSE(network.isBlocked());
    EXPECT_FALSE(gate->isOverlayShown());

    // A guarded call's check that the line's return overtakes.
    FirebaseConnectivityGuard::forgetVerifiedAccess();
    probeAnswer = QStringLiteral("hang");
    auto guarded = FirebaseConnectivityGuard::requireAccess();
    Q_EMIT connection->reconnectingChanged(true);
    Q_EMIT connection->reconnectingChanged(false);
    probeAnswer = QStringLiteral("unavailable");
    EXPECT_THROW(drive(std::move(guarded)), FirebaseConnectivityBlockedException);
    EXPECT_FALSE(gate->isOverlayShown());

    network.followBackendConnection(nullptr);
}

// A check that finds the firm's server out of reach speaks of that server, by the address the
// computer was pointed at, instead of the internet; with the back end in this process the
// internet is still the thing to check.
TEST_F(NetworkControllerTest, AnUnreachableFirmsServerIsNamedInsteadOfTheInternet)
{
    useBackEnd();
    NetworkController &network = NetworkController::instance();
    network.followBackendConnection(
        std::make_shared<cloud::BackendConnection>(QUrl(QStringLiteral("wss://127.0.0.1:9")), QString()),
        QStringLiteral("wss://Server-Name:7443"));
    probeAnswer = QStringLiteral("unavailable");
    ASSERT_TRUE(guardedCallBlocked());
    ASSERT_TRUE(gate->isOverlayShown());
    EXPECT_EQ(gate->overlay()->titleText(), QStringLiteral("Server unreachable"));
    EXPECT_EQ(gate->overlay()->messageText(),
              QStringLiteral("The firm's server at wss://Server-Name:7443 could not be reached. Check that the server is "
                             "running and that this computer can reach it, then try again."));

    network.followBackendConnection(nullptr);
    EXPECT_EQ(gate->overlay()->messageText(),
              QStringLiteral("The server could not be reached. Check your internet connection and try again."));
}

TEST_F(NetworkControllerTest, TheOverlayStaysAwayWhileTheSplashIsShown)
{
    NetworkController &network = NetworkController::instance();
    network.setSplashActive(true);
    network.applyCheckResult(ConnectivityCheckResult::noInternet());
    EXPECT_FALSE(gate->isOverlayShown());
    // Nothing is built or laid out for an overlay nobody has seen yet.
    EXPECT_FALSE(gate->findChild<ConnectivityBlockingOverlay *>());
    network.setSplashActive(false);
    EXPECT_TRUE(gate->isOverlayShown());
    EXPECT_EQ(gate->overlay()->titleText(), QStringLiteral("No internet access"));
}

TEST_F(NetworkControllerTest, ANetworkChangeOrAReturnToTheFrontChecksWithoutATap)
{
    useBackEnd();
    NetworkController &network = NetworkController::instance();
    network.applyCheckResult(ConnectivityCheckResult::noDeviceNetwork());
    channel->unplug();
    channel->unplug(); // the same value again is no change
    EXPECT_EQ(countEvents(QStringLiteral("probe")), 0);
    channel->plugIn();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !network.isBlocked(); }));
    EXPECT_EQ(countEvents(QStringLiteral("probe")), 1);

    AppLifecycle::instance().notify(AppLifecycleState::hidden);
    AppLifecycle::instance().notify(AppLifecycleState::resumed);
    EXPECT_EQ(countEvents(QStringLiteral("probe")), 2);
}

// The gate binds while the first frame is being built; the device's links are read (which
// starts the platform's network backend) only once that frame is on screen, and from then on a
// change or a return to the front checks as before.
TEST_F(NetworkControllerTest, TheDeviceLinksAreFirstReadAfterTheFirstFrame)
{
    useBackEnd();
    NetworkController &network = NetworkController::instance();
    // The window's activation (a return to the front) has been handled; it reads the links too.
    QCoreApplication::processEvents();
    QWidget view;
    view.resize(320, 200);
    auto engine = std::make_unique<engine::Engine>(engine::EngineProject{}, &view);
    const int readsBefore = channel->reads;
    network.bind();
    QCoreApplication::processEvents();
    EXPECT_EQ(channel->reads, readsBefore);

    engine->runApp(new QWidget);
    ASSERT_TRUE(testsupport::waitUntil([&] { return engine->hasDrawnFrame(); }));
    // The window's first activation counts as a return to the front; its check waits too.
    AppLifecycle::instance().notify(AppLifecycleState::inactive);
    AppLifecycle::instance().notify(AppLifecycleState::resumed);
    QCoreApplication::processEvents();
    EXPECT_EQ(channel->reads, readsBefore);

    view.show();
    ASSERT_TRUE(testsupport::waitUntil([&] { return engine->hasPresentedFrame(); }));
    EXPECT_EQ(channel->reads, readsBefore + 2);
    network.applyCheckResult(ConnectivityCheckResult::noDeviceNetwork());
    const qsizetype probesBefore = countEvents(QStringLiteral("probe"));
    channel->unplug();
    channel->plugIn();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !network.isBlocked(); }));
    EXPECT_EQ(countEvents(QStringLiteral("probe")), probesBefore + 1);

    // A gate bound once a frame exists subscribes at once.
    const int readsNow = channel->reads;
    network.bind();
    EXPECT_EQ(channel->reads, readsNow + 1);
    engine.reset();
}

TEST_F(NetworkControllerTest, TheLocalOnlyModeNeverBlocksNorProbes)
{
    NetworkController &network = NetworkController::instance();
    channel->unplug();
    EXPECT_EQ(resultOf(network.checkNow()), ConnectivityCheckResult::allClear());
    resultOf(network.retryBlockedState());
    EXPECT_FALSE(network.isBlocked());
    EXPECT_FALSE(gate->isOverlayShown());
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(NetworkControllerTest, ACheckThatFailsLeavesTheStateAsItWas)
{
    useBackEnd();
    NetworkController &network = NetworkController::instance();
    network.applyCheckResult(ConnectivityCheckResult::noInternet());
    engine::ChannelRegistry::instance().withdraw(QString::fromLatin1(plugins::channels::kConnectivity));
    EXPECT_ANY_THROW(resultOf(network.checkNow()));
    EXPECT_TRUE(network.isBlocked());
    EXPECT_EQ(network.failureReason(), ConnectivityFailureReason::noInternetReachability);
    EXPECT_FALSE(network.isChecking());
}

} // namespace
