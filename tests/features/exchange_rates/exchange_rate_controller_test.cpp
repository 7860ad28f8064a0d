/*
 * Runs the rate controller against a real repository, real settings and two local HTTP servers,
 * with time and host lookup under the test's control. A refresh first checks the network, then
 * asks both feeds, keeps the higher rate per currency, rounds it and writes it to the settings,
 * the preferences and, for a manager, the tenant's document. The tests follow one refresh through
 * these stores, then cover refused rates, the age limit, offline use, overlapping refreshes and
 * the return to the foreground. Preferences and settings are prepared before the step that reads
 * them.
 */
#include "core/lifecycle/app_lifecycle.h"
#include "core/services/connectivity_service.h"
#include "features/exchange_rates/controllers/exchange_rate_controller.h"
#include "tests/core/support/fake_connectivity_channel.h"
#include "tests/core/support/manual_clock.h"
#include "tests/core/support/settings_store_fixture.h"
#include "tests/features/exchange_rates/loopback_http_server.h"
#include "tests/features/exchange_rates/rate_feed_bodies.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace features;
using namespace features::exchange_rates;

namespace {

using namespace std::chrono_literals;
using namespace ratefeeds;

// The servers match the path together with its query, so these must equal the requested targets
// character for character.
const QString kBankPath = QStringLiteral("/kurlar/today.xml");
const QString kUsdPath = QStringLiteral("/latest?from=USD&to=TRY");
const QString kEurPath = QStringLiteral("/latest?from=EUR&to=TRY");

// One device with its preferences, its settings store and, on the loopback interface, both rate
// feeds: the bank answers USD 36.4523 / EUR 39.10, the JSON service 36.40 / 39.2.
class ExchangeRateControllerTest : public SettingsStoreFixture {
protected:
    // The manual clock goes in before the base fixture starts, so whatever that sets up already
    // reads test time.
    void SetUp() override
    {
        AppClock::setInstanceForTesting(clock);
        SettingsStoreFixture::SetUp();
        channel = FakeConnectivityChannel::serve();
        // Replaces the host lookup of the network check. The answer is fixed, but with holdLookups
        // set the coroutine waits on lookupGate first, which freezes a refresh before it has sent
        // anything.
        ConnectivityService::setHostResolverForTesting([this](QString) -> QCoro::Task<QList<QHostAddress>> {
            if (holdLookups)
                co_await lookupGate;
            co_return QList<QHostAddress>{QHostAddress(QStringLiteral("203.0.113.7"))};
        });
        bank.answer(kBankPath, 200, tcmbXml("36.4523", "39.10"), "application/xml");
        service.answer(kUsdPath, 200, jsonRate("36.40"), "application/json");
        service.answer(kEurPath, 200, jsonRate("39.2"), "application/json");
    }

    // The controller goes first because it was built on the settings and persistence of the base
    // fixture. The resolver must go too, since its lambda holds a pointer to this fixture.
    void TearDown() override
    {
        controller_.reset();
        ConnectivityService::setHostResolverForTesting(std::nullopt);
        FakeConnectivityChannel::withdraw();
        SettingsStoreFixture::TearDown();
        AppClock::setInstanceForTesting(nullptr);
    }

    // Creates the controller on first use and then returns the same one, so a test can fill
    // preferences or sign in before it exists.
    ExchangeRateController &controller()
    {
        if (!controller_) {
            controller_ = std::make_unique<ExchangeRateController>(
                std::make_unique<ExchangeRateRepository>(bank.baseUrl(), service.baseUrl()), settings(),
                &persistence());
        }
        return *controller_;
    }

    qint64 nowMs() const { return clock->nowMicroseconds() / 1000; }
    // Stores the fetch time in milliseconds, counted back from the manual clock. A negative
    // argument puts it in the future.
    void lastFetchedMinutesAgo(qint64 minutes)
    {
        prefs().setInt(QStringLiteral("exchange_rates_last_fetched_at"), nowMs() - minutes * 60'000);
    }
    // Requests to both feeds together; 0 proves that no feed was contacted.
    int feedRequests() const { return int(bank.requests().size() + service.requests().size()); }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<FakeConnectivityChannel> channel;
    bool holdLookups = false;
    Completer<void> lookupGate;
    LoopbackHttpServer bank;
    LoopbackHttpServer service;
    std::unique_ptr<ExchangeRateController> controller_;
};

TEST_F(ExchangeRateControllerTest, RefreshAppliesTheHigherRoundedRatesAndRemembersEachSource)
{
    prefs().setString(QStringLiteral("exchange_rates_last_source"), QStringLiteral("frankfurter"));
    controller().bind();
    // Only the older single entry is stored: it stands for both currencies.
    EXPECT_EQ(controller().lastUsdSource(), ExchangeRateSource::frankfurter);
    // With no entry per currency, EUR reads the same older entry as USD.
    EXPECT_EQ(controller().lastEurSource(), ExchangeRateSource::frankfurter);
    EXPECT_EQ(controller().lastFetchedAt(), std::nullopt);

    EXPECT_TRUE(resultOf(controller().refresh()));

    // USD comes from the bank, where 36.4523 beats 36.40 and rounds to 36.45. EUR comes from the
    // JSON service, where 39.2 beats 39.10.
    EXPECT_DOUBLE_EQ(settings().usdRate(), 36.45);
    EXPECT_DOUBLE_EQ(settings().eurRate(), 39.2);
    EXPECT_EQ(prefs().getDouble(QStringLiteral("param_usd_rate")), 36.45);
    EXPECT_EQ(prefs().getInt(QStringLiteral("exchange_rates_last_fetched_at")), nowMs());
    EXPECT_EQ(prefs().getString(QStringLiteral("exchange_rates_last_usd_source")), QStringLiteral("tcmb"));
    EXPECT_EQ(prefs().getString(QStringLiteral("exchange_rates_last_eur_source")), QStringLiteral("frankfurter"));
    // Once each currency has its own source entry, the older shared one is removed.
    EXPECT_FALSE(prefs().containsKey(QStringLiteral("exchange_rates_last_source")));
    EXPECT_EQ(controller().lastFetchedAt(), QDateTime::fromMSecsSinceEpoch(nowMs(), Qt::UTC));
    EXPECT_EQ(controller().lastUsdSource(), ExchangeRateSource::tcmb);
    EXPECT_EQ(controller().lastEurSource(), ExchangeRateSource::frankfurter);
    EXPECT_FALSE(controller().isRefreshing());
}

TEST_F(ExchangeRateControllerTest, OnlyAManagersRefreshReachesTheTenantsDocument)
{
    useBackEnd();
    signIn(QStringLiteral("acme"));
    // The document starts at 40, which neither feed delivers, so a write by the refresh would be
    // visible.
    writeFromOtherDevice(QStringLiteral("acme"), withUsdRate(40, 3));

    // Without the manager role the refresh still succeeds and updates this device, but the shared
    // document keeps its 40.
    settings().setIsManager(false);
    EXPECT_TRUE(resultOf(controller().refresh()));
    EXPECT_DOUBLE_EQ(settings().usdRate(), 36.45);
    EXPECT_EQ(prefs().getDouble(QStringLiteral("param_usd_rate")), 36.45);
    EXPECT_EQ(remoteData(QStringLiteral("acme")).at(QStringLiteral("usdRate")).toDouble(), 40);

    settings().setIsManager(true);
    EXPECT_TRUE(resultOf(controller().refresh()));
    EXPECT_EQ(remoteData(QStringLiteral("acme")).at(QStringLiteral("usdRate")).toDouble(), 36.45);
}

// A feed value that rounds to 0.00 is refused as a negative one is: the last good rates stay on
// this device and in the firm's document, and the refresh counts as failed.
TEST_F(ExchangeRateControllerTest, ARateThatRoundsToZeroIsRefusedAndTheLastGoodOneStays)
{
    useBackEnd();
    signIn(QStringLiteral("acme"));
    settings().setIsManager(true);
    EXPECT_TRUE(resultOf(controller().refresh()));
    const std::optional<QDateTime> fetched = controller().lastFetchedAt();
    // Makes sure a good rate really reached the document, since the checks after the failed
    // refresh would mean little without it.
    ASSERT_EQ(remoteData(QStringLiteral("acme")).at(QStringLiteral("usdRate")).toDouble(), 36.45);

    // Moving time on makes the fetch times distinguishable: if the failed refresh recorded one, it
    // would differ from the saved value.
    clock->advance(2h);
    // Both feeds must deliver a tiny USD rate because the higher one wins: 0.0049 and 0.004 both
    // round to 0.00, while a single good feed would rescue the refresh.
    bank.answer(kBankPath, 200, tcmbXml("0.0049", "39.10"), "application/xml");
    service.answer(kUsdPath, 200, jsonRate("0.004"), "application/json");
    EXPECT_FALSE(resultOf(controller().refresh()));
    EXPECT_DOUBLE_EQ(settings().usdRate(), 36.45);
    EXPECT_DOUBLE_EQ(settings().eurRate(), 39.2);
    EXPECT_EQ(prefs().getDouble(QStringLiteral("param_usd_rate")), 36.45);
    EXPECT_EQ(remoteData(QStringLiteral("acme")).at(QStringLiteral("usdRate")).toDouble(), 36.45);
    EXPECT_EQ(controller().lastFetchedAt(), fetched);
    EXPECT_FALSE(controller().isRefreshing());
}

struct StaleCase {
    const char *name;
    std::optional<qint64> minutesAgo; // none: never fetched
    bool fetches;
};
// GoogleTest finds this overload by its name and prints the case's name in place of its raw bytes.
void PrintTo(const StaleCase &c, std::ostream *os) { *os << c.name; }

// Adds the case parameter to the full controller fixture, so each age starts with fresh servers
// and a new controller.
class ExchangeRateStaleTest : public ExchangeRateControllerTest, public ::testing::WithParamInterface<StaleCase> {};

TEST_P(ExchangeRateStaleTest, RefreshesOnlyRatesAnHourOldOrOlder)
{
    const StaleCase &c = GetParam();
    // The "never" case writes nothing, which leaves the preference absent and not merely old.
    if (c.minutesAgo)
        lastFetchedMinutesAgo(*c.minutesAgo);
    resultOf(controller().tryRefreshIfStaleOrUseStoredRates());
    EXPECT_EQ(feedRequests() > 0, c.fetches);
    // Reading minutesAgo is valid here because the one case without it expects a fetch. The stored
    // time must come back untouched, for "future" five minutes ahead of now.
    if (!c.fetches) {
        EXPECT_EQ(controller().lastFetchedAt(),
                  QDateTime::fromMSecsSinceEpoch(nowMs() - *c.minutesAgo * 60'000, Qt::UTC));
    }
}

// The limit is inclusive: 59 minutes is still fresh and 60 is stale. A time in the future counts
// as fresh. The names become part of the test names, so they may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Ages, ExchangeRateStaleTest,
                         ::testing::Values(StaleCase{"never", std::nullopt, true}, StaleCase{"59min", 59, false},
                                           StaleCase{"60min", 60, true}, StaleCase{"future", -5, false}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(ExchangeRateControllerTest, OfflineWithStaleRatesMakesNoRequestAndReloadsTheStoredSettings)
{
    // 41.5 goes to the local cache and 99 stays in memory only, so finding 41.5 afterwards proves
    // that the stored settings were loaded again.
    settings().bindableUsdRate().setValue(41.5);
    persistence().saveLocalCache(settings());
    settings().bindableUsdRate().setValue(99);
    // 120 minutes is past the limit, so it is the missing network and not the age that prevents a
    // fetch.
    lastFetchedMinutesAgo(120);
    channel->unplug();

    resultOf(controller().tryRefreshIfStaleOrUseStoredRates());

    EXPECT_EQ(feedRequests(), 0);
    EXPECT_DOUBLE_EQ(settings().usdRate(), 41.5);
    EXPECT_FALSE(controller().isRefreshing());
}

TEST_F(ExchangeRateControllerTest, ARefreshStartedWhileAnotherRunsIsBusyAndTheStalePathLeavesItAlone)
{
    settings().bindableUsdRate().setValue(41.5);
    persistence().saveLocalCache(settings());
    settings().bindableUsdRate().setValue(99);
    QList<double> usdValues;
    // Connected after the 99 is set, so the list holds only changes made from here on.
    QObject::connect(&settings(), &AppSettings::usdRateChanged, [&] { usdValues.append(settings().usdRate()); });

    // The first refresh is held in its network check, before any request.
    holdLookups = true;
    // The task runs at once up to the closed gate and comes back unfinished, with the controller
    // already marked as refreshing.
    auto first = controller().refreshWithOutcome();
    EXPECT_TRUE(controller().isRefreshing());
    EXPECT_EQ(resultOf(controller().refreshWithOutcome()), ExchangeRateRefreshOutcome::busy);
    // The plain refresh() has only a bool to answer with, so busy shows up as false.
    EXPECT_FALSE(resultOf(controller().refresh()));
    // No fetch time is stored, so the rates count as stale here; only the running refresh keeps
    // this call from acting.
    resultOf(controller().tryRefreshIfStaleOrUseStoredRates());

    lookupGate.complete();
    EXPECT_EQ(resultOf(first), ExchangeRateRefreshOutcome::refreshed);
    // One bank request and two JSON requests make exactly one refresh, so none of the rejected
    // calls reached a feed.
    EXPECT_EQ(bank.requests().size(), 1);
    EXPECT_EQ(service.requests().size(), 2);
    // Nothing but the fetched rate ever reached the store: the stale path did not load the
    // stored settings over the running refresh.
    EXPECT_EQ(usdValues, QList<double>{36.45});
}

TEST_F(ExchangeRateControllerTest, ReturningToTheFrontRefreshesStaleRatesOnceBound)
{
    lastFetchedMinutesAgo(90);
    AppLifecycle::instance().notify(AppLifecycleState::hidden);
    AppLifecycle::instance().notify(AppLifecycleState::resumed);
    // Gives a refresh that might have been queued the chance to show itself before the count is
    // checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(feedRequests(), 0); // not bound yet

    controller().bind();
    // Binding a second time must do no harm: the bank is still asked just once below.
    controller().bind();
    // Losing focus does not trigger a fetch; only the resumed state does.
    AppLifecycle::instance().notify(AppLifecycleState::inactive);
    EXPECT_EQ(feedRequests(), 0);
    AppLifecycle::instance().notify(AppLifecycleState::resumed);
    // The lifecycle event hands back no task to await, so the test waits until the stored fetch
    // time reaches the clock's present.
    ASSERT_TRUE(testsupport::waitUntil([&] { return controller().lastFetchedAt() == QDateTime::fromMSecsSinceEpoch(nowMs(), Qt::UTC); }));
    EXPECT_EQ(bank.requests().size(), 1);
    EXPECT_DOUBLE_EQ(settings().usdRate(), 36.45);
}

} // namespace
