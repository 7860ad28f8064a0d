#pragma once

#include "cloud/back_end_exception.h"
#include "core/firebase/firebase_bootstrap.h"
#include "core/services/connectivity_service.h"
#include "core/services/firebase_connectivity_guard.h"
#include "core/services/firebase_reachability_service.h"
#include "core/services/network_controller.h"
#include "tests/core/support/fake_connectivity_channel.h"
#include "tests/core/support/manual_clock.h"
#include "tests/core/support/task_result.h"

#include <QCoroTask>
#include <QStringList>

#include <gtest/gtest.h>

using namespace core;

// The outside world of the connectivity checks under the test's control: the device's links,
// the back end's answer to the probe read, the answer of the host-name look-up, and a clock
// that moves only when told. Every probe, network enabling and look-up is recorded with the
// time it happened.
class ConnectivityFixture : public ::testing::Test {
protected:
    // How the back end answers a probe read: "ok", a failure code, or "hang" (never answers).
    QString probeAnswer = QStringLiteral("ok");
    // How the public host name resolves: "ok", "none" (no address) or "hang".
    QString lookupAnswer = QStringLiteral("ok");
    QStringList events;
    QStringList lookedUpHosts;

    void SetUp() override
    {
        AppClock::setInstanceForTesting(clock);
        channel = FakeConnectivityChannel::serve();
        FirebaseBootstrap::resetForTesting();
        FirebaseConnectivityGuard::resetForTesting();
        NetworkController::resetForTesting();
        FirebaseReachabilityService::setBackendForTesting(FirebaseReachabilityService::Backend{
            [this]() -> QCoro::Task<void> { return probeRead(); },
            [this]() -> QCoro::Task<void> { return enableNetwork(); }});
        ConnectivityService::setHostResolverForTesting(
            [this](QString host) -> QCoro::Task<QList<QHostAddress>> { return lookUp(host); });
    }

    void TearDown() override
    {
        ConnectivityService::setHostResolverForTesting(std::nullopt);
        FirebaseReachabilityService::setBackendForTesting(std::nullopt);
        FirebaseBootstrap::resetForTesting();
        FirebaseConnectivityGuard::resetForTesting();
        NetworkController::resetForTesting();
        FakeConnectivityChannel::withdraw();
        AppClock::setInstanceForTesting(nullptr);
    }

    // The back end comes up at once: the run is in remote mode.
    void useBackEnd()
    {
        FirebaseBootstrap::setPlatformForTesting(FirebaseBootstrap::Platform{
            [] { return true; }, []() -> QCoro::Task<void> { co_return; }});
        resultOf(FirebaseBootstrap::initialize());
        ASSERT_TRUE(FirebaseBootstrap::isInitialized());
    }

    int countEvents(const QString &prefix) const
    {
        return int(std::count_if(events.begin(), events.end(),
                                 [&](const QString &event) { return event.startsWith(prefix); }));
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<FakeConnectivityChannel> channel;

private:
    QString at() const { return QStringLiteral("@%1").arg(clock->elapsedMilliseconds()); }

    QCoro::Task<void> probeRead()
    {
        events.append(QStringLiteral("probe") + at());
        if (probeAnswer == QLatin1String("hang"))
            co_await Completer<void>();
        else if (probeAnswer != QLatin1String("ok"))
            throw cloud::BackEndException(QStringLiteral("documents"), probeAnswer,
                                           QStringLiteral("probe refused"));
    }

    QCoro::Task<void> enableNetwork()
    {
        events.append(QStringLiteral("enable") + at());
        co_return;
    }

    QCoro::Task<QList<QHostAddress>> lookUp(QString host)
    {
        lookedUpHosts.append(host);
        events.append(QStringLiteral("lookup") + at());
        if (lookupAnswer == QLatin1String("hang"))
            co_await Completer<void>();
        if (lookupAnswer == QLatin1String("none"))
            co_return QList<QHostAddress>();
        co_return QList<QHostAddress>{QHostAddress(QStringLiteral("203.0.113.7"))};
    }
};
