#include "core/utils/idle_network_access.h"
#include "core/utils/idle_workers.h"
#include "tests/core/support/manual_clock.h"
#include "tests/features/exchange_rates/loopback_http_server.h"
#include "tests/support/test_support.h"

#include <QCoreApplication>
#include <QNetworkReply>
#include <QPointer>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>

namespace {

using namespace std::chrono_literals;

class IdleNetworkAccessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AppClock::setInstanceForTesting(clock);
        server.answer(QStringLiteral("/rate"), 200, "42");
    }
    void TearDown() override { AppClock::setInstanceForTesting(nullptr); }

    // One GET through a use of `access`, given back once the answer is in; the body.
    QByteArray fetch(IdleNetworkAccess &access, QPointer<QNetworkAccessManager> *usedManager = nullptr)
    {
        const IdleNetworkAccess::Use use = access.use();
        if (usedManager)
            *usedManager = use.manager();
        std::unique_ptr<QNetworkReply> reply(use.manager()->get(QNetworkRequest(server.baseUrl().resolved(QUrl(QStringLiteral("/rate"))))));
        EXPECT_TRUE(testsupport::waitUntil([&] { return reply->isFinished(); }));
        return reply->readAll();
    }

    static bool deleted(const QPointer<QNetworkAccessManager> &manager)
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return manager.isNull();
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    LoopbackHttpServer server;
};

// Requests a quiet period apart share one manager; once none has run for the whole period the
// manager (and the thread Qt runs its HTTP work on) is gone, and the next request makes a new
// one that works as the first did.
TEST_F(IdleNetworkAccessTest, TheManagerEndsAfterAQuietPeriodAndIsMadeAgainForTheNextRequest)
{
    IdleNetworkAccess access;
    EXPECT_FALSE(access.hasManager()) << "nothing is made before the first request";
    QPointer<QNetworkAccessManager> first;
    EXPECT_EQ(fetch(access, &first), QByteArray("42"));

    const auto quiet = std::chrono::milliseconds(kIdleWorkerExpiryMs);
    clock->advance(quiet - 1ms);
    QPointer<QNetworkAccessManager> second;
    EXPECT_EQ(fetch(access, &second), QByteArray("42"));
    EXPECT_EQ(first, second) << "a request within the quiet period reuses the manager";

    // The quiet period starts again from the last request.
    clock->advance(quiet - 1ms);
    EXPECT_TRUE(access.hasManager());
    EXPECT_FALSE(deleted(first));
    clock->advance(1ms);
    EXPECT_FALSE(access.hasManager());
    EXPECT_TRUE(deleted(first));

    QPointer<QNetworkAccessManager> third;
    EXPECT_EQ(fetch(access, &third), QByteArray("42"));
    EXPECT_FALSE(third.isNull());
    EXPECT_EQ(server.requestCount(QStringLiteral("/rate")), 3);
}

// A request that runs longer than the quiet period keeps its manager; so does any other use held
// beside a finished one.
TEST_F(IdleNetworkAccessTest, AManagerInUseIsNeverLetGo)
{
    IdleNetworkAccess access;
    std::optional<IdleNetworkAccess::Use> held(access.use());
    QPointer<QNetworkAccessManager> manager = held->manager();
    EXPECT_EQ(fetch(access), QByteArray("42"));
    clock->advance(1h);
    EXPECT_TRUE(access.hasManager());
    EXPECT_FALSE(deleted(manager));

    held.reset();
    clock->advance(std::chrono::milliseconds(kIdleWorkerExpiryMs));
    EXPECT_FALSE(access.hasManager());
    EXPECT_TRUE(deleted(manager));
}

} // namespace
