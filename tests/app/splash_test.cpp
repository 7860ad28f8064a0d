#include "app/splash/splash_connectivity_display.h"
#include "app/splash/splash_connectivity_notice.h"
#include "app/splash/splash_constants.h"
#include "app/widgets/connectivity_retry_button.h"
#include "common/widgets/app_primary_button.h"
#include "features/auth/pages/verify_email_page.h"
#include "tests/app/splash_fixture.h"
#include "tests/core/support/log_capture.h"
#include "ui/navigation/app_page_route.h"
#include "ui/theme/app_ui_color_constants.h"
#include "ui/theme/korvaline_vyrel_theme.h"

#include <QHostAddress>
#include <QLabel>

#include <chrono>
#include <memory>
#include <stdexcept>

using namespace app;
using namespace features;
using namespace features::auth;

namespace {

using namespace std::chrono_literals;

const QString kTimedOut = QStringLiteral("Splash connectivity check timed out.");

using SplashTest = SplashFixture;

// Offline at launch: three boot passes end at their 20-second limit with two 8-second waits
// for a network between them, then the notice stays; the blocking overlay never shows over the
// splash.
TEST_F(SplashTest, OfflineLaunchRetriesTwiceThenShowsTheServerNotice)
{
    network->unplug();
    LogCapture log;
    openSplash();
    EXPECT_TRUE(NetworkController::instance().isSplashActive());

    clock->advance(19'999ms);
    EXPECT_EQ(log.count(kTimedOut), 0);
    EXPECT_FALSE(splash->isRetrying());
    clock->advance(1ms);
    EXPECT_EQ(log.count(kTimedOut), 1);
    EXPECT_TRUE(splash->isRetrying());
    EXPECT_EQ(splash->automaticRetryCount(), 1);
    EXPECT_TRUE(splash->loadingIndicator());
    EXPECT_FALSE(splash->notice());

    // The wait for a network runs its 8 seconds, then the next pass its 20.
    clock->advance(27'999ms);
    EXPECT_EQ(log.count(kTimedOut), 1);
    clock->advance(1ms);
    EXPECT_EQ(log.count(kTimedOut), 2);
    EXPECT_EQ(splash->automaticRetryCount(), 2);

    clock->advance(27'999ms);
    EXPECT_FALSE(splash->notice());
    clock->advance(1ms); // 76 s after launch
    EXPECT_EQ(log.count(kTimedOut), 3);
    EXPECT_FALSE(splash->isRetrying());
    ASSERT_TRUE(splash->notice());
    EXPECT_FALSE(splash->loadingIndicator());
    EXPECT_EQ(splash->blockedResult(), ConnectivityCheckResult::firebaseUnreachable());
    EXPECT_EQ(splash->notice()->messageKey(), QStringLiteral("splash_connectivity_database_unreachable_message"));
    EXPECT_TRUE(splash->notice()->message()->text().contains(
        QStringLiteral("The server could not be reached. Check your internet connection and try again.")));
    EXPECT_TRUE(splash->notice()->retryButton()->button()->hasPressAction());
    EXPECT_EQ(log.count(QStringLiteral("Gatekeeper: System checks complete, awaiting routing...")), 3);
    QCoreApplication::processEvents();
    EXPECT_FALSE(gate->isOverlayShown());

    // A manual retry with the cable still out: indicator, input swallowed, the same notice
    // after the pass; the count of automatic retries is spent for good.
    splash->notice()->retryButton()->button()->click();
    EXPECT_TRUE(splash->isRetrying());
    EXPECT_TRUE(splash->loadingIndicator());
    EXPECT_FALSE(splash->notice());
    QCoreApplication::processEvents();
    const QWidget *underPointer = splash->childAt(splash->rect().center());
    ASSERT_TRUE(underPointer);
    EXPECT_EQ(underPointer->objectName(), QStringLiteral("splashInputShield"));
    clock->advance(19'999ms);
    EXPECT_TRUE(splash->isRetrying());
    clock->advance(1ms);
    EXPECT_EQ(log.count(kTimedOut), 4);
    EXPECT_EQ(splash->automaticRetryCount(), 2);
    ASSERT_TRUE(splash->notice());
    EXPECT_FALSE(splash->isRetrying());
    EXPECT_EQ(navigator->routes().size(), 1);
}

// A check that fails at once (the resolver itself breaks) still keeps a manual retry's
// indicator up for 1.2 seconds from the tap.
TEST_F(SplashTest, AManualRetryShowsTheIndicatorForAtLeastOnePointTwoSeconds)
{
    useLocalOnly([](QString) -> QCoro::Task<QList<QHostAddress>> {
        throw std::runtime_error("resolver broke");
        co_return QList<QHostAddress>();
    });
    LogCapture log;
    openSplash();
    // Each pass fails after the 350 ms settle; the device has a network, so the automatic
    // retries start at once.
    clock->advance(1'050ms);
    ASSERT_TRUE(splash->notice());
    EXPECT_EQ(log.count(QStringLiteral("Splash connectivity check failed: resolver broke")), 3);
    EXPECT_EQ(splash->automaticRetryCount(), 2);

    AppPrimaryButton *retry = splash->notice()->retryButton()->button();
    retry->click();
    retry->click(); // a second tap while retrying starts nothing
    clock->advance(350ms);
    EXPECT_EQ(log.count(QStringLiteral("Splash connectivity check failed: resolver broke")), 4);
    clock->advance(849ms);
    EXPECT_TRUE(splash->isRetrying());
    EXPECT_FALSE(splash->notice());
    clock->advance(1ms);
    EXPECT_FALSE(splash->isRetrying());
    ASSERT_TRUE(splash->notice());
    EXPECT_EQ(splash->notice()->messageKey(), QStringLiteral("splash_connectivity_database_unreachable_message"));
    EXPECT_EQ(log.count(QStringLiteral("Splash connectivity check failed: resolver broke")), 4);

    // The notice follows the theme.
    AppSettings::instance().setThemeMode(AppSettings::ThemeMode::Dark);
    ASSERT_TRUE(splash->notice());
    EXPECT_TRUE(splash->notice()->message()->styleSheet().contains(KorvalineVyrelTheme::resolve(true).colors.mutedForeground.name()));
    AppSettings::instance().setThemeMode(AppSettings::ThemeMode::Light);
    ASSERT_TRUE(splash->notice());
    EXPECT_TRUE(splash->notice()->message()->styleSheet().contains(KorvalineVyrelTheme::resolve(false).colors.mutedForeground.name()));
}

// The cable comes back during the wait after the first pass: the next pass starts at once and
// reaches the sign-in screen long before the wait would have ended.
TEST_F(SplashTest, ANetworkThatReturnsDuringTheWaitStartsTheNextPassAtOnce)
{
    network->unplug();
    openSplash();
    clock->advance(20'000ms);
    ASSERT_TRUE(splash->isRetrying());
    clock->advance(3'000ms);
    network->plugIn();
    ASSERT_TRUE(drive([&] { return !isOn("app::SplashScreen") && !navigator->routes().isEmpty(); }, 10s));
    EXPECT_LT(clock->elapsedMilliseconds(), 28'000);
    EXPECT_TRUE(isOn("features::auth::LoginPage")) << topPage()->metaObject()->className();
}

// Something opened over the splash (an error dialog) does not keep the splash on the stack
// when it routes: its own route goes, so the blocking overlay is not held off for good.
TEST_F(SplashTest, RoutingWithARouteOverTheSplashStillRemovesTheSplash)
{
    openSplash();
    AppRoute *over = new AppPageRoute([] { return new QWidget; });
    navigator->push(over, false);
    ASSERT_TRUE(drive([&] { return !splash; }));
    EXPECT_EQ(navigator->routes().size(), 2);
    EXPECT_TRUE(navigator->routes().contains(over));
    EXPECT_FALSE(isOn("app::SplashScreen"));
    ASSERT_TRUE(drive([] { return !NetworkController::instance().isSplashActive(); }, 1s));
}

struct FastPathRow {
    const char *name;
    enum { signedOut, pendingVerification, localOnly } start;
    SplashBootDestination destination;
    const char *page;
    std::optional<AuthPostGateWork> guestBoot;
};

// A fast network: the three status lines in order, each up for at least 120 ms of clock time,
// then the splash's route is replaced by the destination, the only route left.
TEST_F(SplashTest, FastPathShowsEachStatusLineThenReplacesTheSplash)
{
    AuthPostGateWork guest;
    AuthPostGateWork guestWithRates;
    guestWithRates.refreshExchangeRates = true;
    const FastPathRow rows[] = {
        {"signed out last time", FastPathRow::signedOut, SplashBootDestination::loginPage(),
         "features::auth::LoginPage", guest},
        {"address not verified", FastPathRow::pendingVerification,
         SplashBootDestination::verifyEmailPage(QStringLiteral("new@firm.test")),
         "features::auth::VerifyEmailPage", guest},
        {"local-only", FastPathRow::localOnly, SplashBootDestination::appShellPage(), "features::shell::AppShellPage",
         guestWithRates},
    };
    for (const FastPathRow &row : rows) {
        SCOPED_TRACE(row.name);
        TearDown();
        SetUp();
        if (row.start == FastPathRow::pendingVerification) {
            // Signed up but never verified: the account stays signed in across the restart.
            TenantRegistrationService registration;
            accounts::succeed(registration.registerNewTenant(QStringLiteral("new@firm.test"),
                                                             QString::fromLatin1(kPassword)));
        } else if (row.start == FastPathRow::localOnly) {
            useLocalOnly([](QString) -> QCoro::Task<QList<QHostAddress>> {
                co_return QList<QHostAddress>{QHostAddress(QStringLiteral("203.0.113.7"))};
            });
        }

        // What the controller decides.
        auto resolving = SplashController::instance().resolveBootResult();
        ASSERT_TRUE(drive([&] { return resolving.isReady(); }));
        const SplashBootResult decided = resultOf(resolving);
        ASSERT_TRUE(std::holds_alternative<SplashBootDestination>(decided));
        EXPECT_EQ(std::get<SplashBootDestination>(decided), row.destination);
        EXPECT_EQ(AuthPostGateController::instance().pendingWork(), row.guestBoot);

        // And what the user sees on a fresh launch of the same state.
        AuthController::resetForTesting();
        AuthPostGateController::resetForTesting();
        SplashController::resetForTesting();
        controller().setHooks(recordingHooks());
        struct Shown {
            QString key;
            qint64 at;
        };
        QList<Shown> shown;
        const auto connection = QObject::connect(&SplashController::instance(), &SplashController::statusKeyChanged, [&] {
            shown.append({SplashController::instance().statusKey(), clock->elapsedMilliseconds()});
        });
        const qint64 openedAt = clock->elapsedMilliseconds();
        shown.append({SplashController::instance().statusKey(), openedAt});
        openSplash();
        ASSERT_TRUE(drive([&] { return !isOn("app::SplashScreen") && !navigator->routes().isEmpty(); }));
        const qint64 arrivedAt = clock->elapsedMilliseconds();
        QObject::disconnect(connection);

        EXPECT_TRUE(isOn(row.page)) << topPage()->metaObject()->className();
        EXPECT_EQ(navigator->routes().size(), 1);
        if (row.destination.kind == SplashDestinationKind::verifyEmailPage) {
            const auto *verify = qobject_cast<VerifyEmailPage *>(topPage());
            ASSERT_TRUE(verify);
            EXPECT_EQ(verify->email(), row.destination.email);
        }
        ASSERT_GE(shown.size(), 3);
        const QStringList splashKeys{QStringLiteral("splash_status_checking_connectivity"),
                                     QStringLiteral("splash_status_preparing_rates"),
                                     QStringLiteral("splash_status_connecting_database")};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(shown[i].key, splashKeys[i]);
            const qint64 until = i + 1 < shown.size() ? shown[i + 1].at : arrivedAt;
            EXPECT_GE(until - shown[i].at, 120) << shown[i].key.toStdString();
        }
        for (int i = 3; i < shown.size(); ++i)
            EXPECT_TRUE(shown[i].key.startsWith(QStringLiteral("auth_gate_"))) << shown[i].key.toStdString();

        // The overlay may show again once the splash is gone.
        ASSERT_TRUE(drive([] { return !NetworkController::instance().isSplashActive(); }, 1s));
    }
}

TEST(SplashDisplayTest, NoticeKeysAndStatusColours)
{
    const struct {
        ConnectivityCheckResult result;
        std::optional<QString> key;
    } notices[] = {
        {ConnectivityCheckResult::noDeviceNetwork(), QStringLiteral("splash_connectivity_no_network_message")},
        {ConnectivityCheckResult::noInternet(), QStringLiteral("splash_connectivity_no_internet_message")},
        {ConnectivityCheckResult::firebaseUnreachable(), QStringLiteral("splash_connectivity_database_unreachable_message")},
        {ConnectivityCheckResult(true, false, false, ConnectivityFailureReason::exchangeRatesUnavailable),
         QStringLiteral("connectivity_exchange_rates_message")},
        {ConnectivityCheckResult::allClear(), std::nullopt},
    };
    for (const auto &row : notices) {
        EXPECT_EQ(SplashConnectivityDisplay::messageKeyFor(row.result), row.key);
        if (row.key) {
            EXPECT_FALSE(LabelTranslation::translate(*row.key, QStringLiteral("en")).isEmpty());
        }
    }

    // 40 % of the way from the muted text to the text: 0xFF92A6D8 towards white, 0xFF5F6673
    // (the light theme's muted text, deep enough to read on the page) towards 0xFF1A2744.
    EXPECT_EQ(AppUiColorConstants::statusText(true).rgba(), qRgba(190, 202, 232, 255));
    EXPECT_EQ(AppUiColorConstants::statusText(false).rgba(), qRgba(67, 77, 96, 255));
}

} // namespace
