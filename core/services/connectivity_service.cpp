/*
 * Finds out in stages whether remote work can go ahead: first the device's own network, read from
 * the connectivity channel, then either a probe of the back end or a host-name look-up. check()
 * runs the stages once and stops at the first failure, while checkForStartup() puts a settling
 * delay, a wait for the network and repeated passes around it. Delays and time limits run on
 * AppClock.
 */
#include "core/services/connectivity_service.h"

#include "core/utils/installation_settings.h"
#include "core/firebase/firebase_bootstrap.h"
#include "core/services/firebase_reachability_service.h"
#include "core/utils/app_clock.h"
#include "core/utils/completer.h"
#include "core/utils/timeout_exception.h"
#include "engine/channel_registry.h"
#include "plugins/api/channel_names.h"
#include "plugins/api/connectivity_channel.h"

#include <QHostInfo>
#include <QObject>

#include <memory>

namespace core {

namespace {

std::optional<ConnectivityService::HostResolver> &testResolver()
{
    static std::optional<ConnectivityService::HostResolver> resolver;
    return resolver;
}

std::shared_ptr<plugins::ConnectivityChannel> connectivityChannel()
{
    return engine::ChannelRegistry::instance().lookup<plugins::ConnectivityChannel>(
        QString::fromLatin1(plugins::channels::kConnectivity));
}

// One none entry denies the network even next to other kinds; an empty list counts as connected.
bool hasNetwork(const QList<plugins::ConnectivityKind> &kinds)
{
    return !kinds.contains(plugins::ConnectivityKind::none);
}

QCoro::Task<QList<QHostAddress>> lookUpHost(QString hostName)
{
    // Turns the look-up's callback into something a coroutine can await: the lambda's copy of the
    // completer shares its outcome with this one.
    Completer<QList<QHostAddress>> found;
    // The context object ends the look-up's callback together with this coroutine's frame.
    auto context = std::make_unique<QObject>();
    QHostInfo::lookupHost(hostName, context.get(), [found](const QHostInfo &info) mutable {
        // Every failure of the resolver is a socket-level one: the host simply counts as not
        // resolving.
        found.complete(info.error() == QHostInfo::NoError ? info.addresses()
                                                          : QList<QHostAddress>());
    });
    co_return co_await found;
}

// Started without being awaited, as the timer side of a race. It holds its own copy of the
// completer because the waiting coroutine may have moved on before the time is up.
QCoro::Task<void> completeAfter(std::chrono::milliseconds duration, Completer<bool> completer)
{
    co_await AppClock::instance().delay(duration);
    completer.complete(false);
}

} // namespace

QCoro::Task<ConnectivityCheckResult> ConnectivityService::check(
    bool requireFirebase, std::optional<int> firebaseProbeMaxAttempts)
{
    if (!hasDeviceNetwork())
        co_return ConnectivityCheckResult::noDeviceNetwork();
    if (requireFirebase && FirebaseBootstrap::isInitialized()) {
        // A back end that answers is enough; the host-name look-up is not made as well.
        const bool reachable = co_await FirebaseReachabilityService::isReachable(firebaseProbeMaxAttempts);
        if (!reachable)
            co_return ConnectivityCheckResult::firebaseUnreachable();
    } else {
        const bool online = co_await hasInternetReachability();
        if (!online)
            co_return ConnectivityCheckResult::noInternet();
    }
    co_return ConnectivityCheckResult::allClear();
}

QCoro::Task<ConnectivityCheckResult> ConnectivityService::checkForStartup()
{
    auto &clock = AppClock::instance();
    co_await clock.delay(kStartupSettle);
    ConnectivityCheckResult result = ConnectivityCheckResult::noDeviceNetwork();
    // With no network at all the passes run to the end: 0.35 seconds to settle, three waits of 8
    // and two pauses of 1, about 26.35 seconds.
    for (int pass = 1; pass <= kStartupPasses; ++pass) {
        const bool networkReady = co_await waitForDeviceNetworkReady();
        if (networkReady) {
            result = co_await check(true, kStartupProbeAttempts);
            // Success and lasting failures end the passes at once; only a transient failure earns
            // another, and the last one is returned when the passes run out.
            if (!result.failureReason() || !result.isTransientStartupFailure())
                co_return result;
        } else {
            result = ConnectivityCheckResult::noDeviceNetwork();
        }
        if (pass < kStartupPasses)
            co_await clock.delay(kPauseBetweenStartupPasses);
    }
    co_return result;
}

QCoro::Task<bool> ConnectivityService::waitForDeviceNetworkReady()
{
    using namespace std::chrono;
    auto &clock = AppClock::instance();
    // Fixed once before the loop, so going round again does not lengthen the total wait.
    const qint64 deadline = clock.nowMicroseconds() + duration_cast<microseconds>(kDeviceNetworkWait).count();
    while (clock.nowMicroseconds() < deadline) {
        if (hasDeviceNetwork())
            co_return true;
        // Whole milliseconds left, rounded up so a wait never ends just short of the deadline.
        const auto left = milliseconds((deadline - clock.nowMicroseconds() + 999) / 1000);
        // With 1 microsecond left, (1 + 999) / 1000 gives 1 millisecond; zero or less means the
        // deadline passed after the loop's test.
        if (left <= milliseconds::zero())
            break;
        // The local shared pointer keeps the channel alive until the connection is removed after
        // the wait.
        const auto channel = connectivityChannel();
        Completer<bool> changed;
        const auto connection = QObject::connect(
            channel.get(), &plugins::ConnectivityChannel::connectivityChanged, channel.get(),
            [changed](const QList<plugins::ConnectivityKind> &kinds) mutable {
                // A change that still leaves no network does not end the wait; a later signal or
                // the timer does.
                if (hasNetwork(kinds))
                    changed.complete(true);
            });
        completeAfter(left, changed);
        const bool networkCameUp = co_await changed;
        QObject::disconnect(connection);
        if (networkCameUp)
            co_return true;
    }
    // A last direct look, since the network may be there without a change signal having said so.
    co_return hasDeviceNetwork();
}

QCoro::Task<bool> ConnectivityService::canFetchExchangeRates()
{
    // Passing false makes the host-name look-up decide, so the state of the back end plays no
    // part.
    const ConnectivityCheckResult result = co_await check(false);
    co_return result.hasInternet();
}

QString ConnectivityService::internetProbeHost()
{
    return core::InstallationSettings::current().internetProbeHost;
}

// While a test resolver is set the reference points into its slot, so do not keep it across
// setHostResolverForTesting().
const ConnectivityService::HostResolver &ConnectivityService::hostResolver()
{
    static const HostResolver systemResolver = &lookUpHost;
    if (const auto &resolver = testResolver())
        return *resolver;
    return systemResolver;
}

void ConnectivityService::setHostResolverForTesting(std::optional<HostResolver> resolver)
{
    testResolver() = std::move(resolver);
}

bool ConnectivityService::hasDeviceNetwork()
{
    return hasNetwork(connectivityChannel()->checkConnectivity());
}

QCoro::Task<bool> hasInternetReachability()
{
    try {
        const QList<QHostAddress> addresses = co_await AppClock::instance().withTimeout(
            ConnectivityService::hostResolver()(ConnectivityService::internetProbeHost()),
            std::chrono::duration_cast<std::chrono::milliseconds>(
                ConnectivityService::kHostLookupLimit));
        // Only a time-out becomes false below; an exception of another type goes on to the caller.
        co_return !addresses.isEmpty() && !addresses.first().isNull();
    } catch (const TimeoutException &) {
        co_return false;
    }
}

} // namespace core
