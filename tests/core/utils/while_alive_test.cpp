/*
 * Checks what becomes of a coroutine that awaits work through whileAlive on behalf of a QObject
 * owner. Each case starts a detached coroutine, ends the awaited work by hand, and waits for a
 * local in the coroutine's frame to be destroyed or for a result to arrive. If the owner lives,
 * the value or exception comes through; if it is gone, the frame is freed without running any
 * further, unless the caller asked for a fallback. Errors that escape a detached task are
 * collected by the fixture, and the tests expect none.
 */
#include "core/utils/while_alive.h"
#include "core/utils/caught.h"
#include "core/utils/completer.h"
#include "core/utils/detached_task.h"
#include "tests/support/test_support.h"

#include <QFuture>
#include <QObject>
#include <QPromise>

#include <QCoroFuture>

#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

using namespace core;

namespace {

// What one awaiting coroutine did; `framesFreed` counts a local of its frame being destroyed.
struct Waiter {
    std::optional<int> value;
    std::exception_ptr failure;
    bool ranOn = false;
    int framesFreed = 0;
};

// The destructor runs when the coroutine body ends and also when a suspended frame is destroyed,
// so the count reaches 1 either way and gives the tests one condition to wait for.
struct FrameProbe {
    int *freed;
    ~FrameProbe() { ++*freed; }
};

// Something a coroutine waits on, finished from the test.
struct Source {
    const char *name;
    std::function<QCoro::Task<int>(const QObject *owner)> awaitFor;
    std::function<void(int)> finish;
    std::function<void()> fail;
};

std::exception_ptr refusal()
{
    return std::make_exception_ptr(std::runtime_error("refused"));
}

QCoro::Task<int> valueOf(Completer<int> gate)
{
    const int value = co_await gate;
    co_return value;
}

// Returns factories rather than finished sources, because a completer or promise can be ended only
// once and each run needs a fresh one.
std::vector<std::function<Source()>> sources()
{
    return {
        [] {
            Completer<int> gate;
            // The lambdas hold copies of the completer, which must share one state, or completing
            // one copy would never wake the wait on another.
            return Source{"a task", [gate](const QObject *owner) { return whileAlive(owner, valueOf(gate)); },
                          [gate](int v) mutable { gate.complete(v); },
                          [gate]() mutable { gate.completeWithError(refusal()); }};
        },
        [] {
            Completer<int> gate;
            return Source{"a completer", [gate](const QObject *owner) { return whileAlive(owner, gate); },
                          [gate](int v) mutable { gate.complete(v); },
                          [gate]() mutable { gate.completeWithError(refusal()); }};
        },
        [] {
            // QPromise can be moved but not copied, while std::function needs copyable captures,
            // hence the shared pointer.
            auto promise = std::make_shared<QPromise<int>>();
            promise->start();
            return Source{"a future", [promise](const QObject *owner) { return whileAlive(owner, promise->future()); },
                          [promise](int v) {
                              promise->addResult(v);
                              // Storing a result does not end a future; the wait is over only once
                              // finish() is called.
                              promise->finish();
                          },
                          [promise] {
                              promise->setException(refusal());
                              promise->finish();
                          }};
        },
    };
}

// The task moves into this frame, but the waiter is only referenced and must outlive the
// coroutine.
QCoro::Task<void> awaitOwned(QCoro::Task<int> owned, Waiter &waiter)
{
    const FrameProbe probe{&waiter.framesFreed};
    try {
        waiter.value = co_await std::move(owned);
    } catch (const std::runtime_error &) {
        waiter.failure = std::current_exception();
    }
    // Reached after a value and after a caught failure alike, so it stays false only if the
    // coroutine never resumed.
    waiter.ranOn = true;
}

class WhileAliveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DetachedTask::setUncaughtErrorSink([this](std::exception_ptr error) { reported.push_back(error); });
    }
    // The sink captures this fixture, so it is removed before the fixture is destroyed.
    void TearDown() override { DetachedTask::setUncaughtErrorSink(nullptr); }

    std::vector<std::exception_ptr> reported;
};

TEST_F(WhileAliveTest, AnOwnerThatLivesGetsWhatTheAwaitedWorkEndedWith)
{
    for (const auto &make : sources()) {
        for (const bool fails : {false, true}) {
            const Source source = make();
            SCOPED_TRACE(std::string(source.name) + (fails ? ", failing" : ", finishing"));
            QObject owner;
            Waiter waiter;
            DetachedTask::start(awaitOwned(source.awaitFor(&owner), waiter));
            EXPECT_FALSE(waiter.ranOn);
            fails ? source.fail() : source.finish(7);
            ASSERT_TRUE(testsupport::waitUntil([&] { return waiter.framesFreed == 1; }));
            EXPECT_TRUE(waiter.ranOn);
            // After finish(7) the value is 7 and no failure is stored; after fail() the value
            // stays empty and the failure is a runtime_error.
            EXPECT_EQ(waiter.value, fails ? std::nullopt : std::optional<int>(7));
            EXPECT_EQ(testsupport::is<std::runtime_error>(waiter.failure), fails);
            EXPECT_TRUE(reported.empty());
        }
    }
}

TEST_F(WhileAliveTest, AnOwnerDestroyedDuringTheWaitEndsTheCoroutineThereQuietly)
{
    for (const auto &make : sources()) {
        for (const bool fails : {false, true}) {
            const Source source = make();
            SCOPED_TRACE(std::string(source.name) + (fails ? ", failing" : ", finishing"));
            auto owner = std::make_unique<QObject>();
            Waiter waiter;
            DetachedTask::start(awaitOwned(source.awaitFor(owner.get()), waiter));
            // The owner goes while the coroutine is suspended, and the source ends only
            // afterwards, so its result finds nobody to receive it.
            owner.reset();
            fails ? source.fail() : source.finish(7);
            ASSERT_TRUE(testsupport::waitUntil([&] { return waiter.framesFreed == 1; }));
            EXPECT_FALSE(waiter.ranOn);
            EXPECT_FALSE(waiter.value);
            EXPECT_FALSE(waiter.failure);
            EXPECT_TRUE(reported.empty());
        }
    }
}

TEST_F(WhileAliveTest, AFailureHandlerNeverTakesTheOwnerGoingForAFailure)
{
    Completer<int> gate;
    auto owner = std::make_unique<QObject>();
    Waiter waiter;
    auto handling = [](QCoro::Task<int> owned, Waiter &waiter) -> QCoro::Task<void> {
        const FrameProbe probe{&waiter.framesFreed};
        // caught() turns an exception into outcome.error, so if the owner's end were reported as
        // an exception, it would be stored below and ranOn would become true.
        const Caught<int> outcome = co_await caught(std::move(owned));
        waiter.failure = outcome.error;
        waiter.ranOn = true;
    };
    DetachedTask::start(handling(whileAlive(owner.get(), gate), waiter));
    owner.reset();
    gate.complete(7);
    ASSERT_TRUE(testsupport::waitUntil([&] { return waiter.framesFreed == 1; }));
    EXPECT_FALSE(waiter.ranOn);
    EXPECT_FALSE(waiter.failure);
    EXPECT_TRUE(reported.empty());
}

TEST_F(WhileAliveTest, ACallerThatIsNotTheOwnerCarriesOnWithTheFallback)
{
    for (const bool ownerStays : {true, false}) {
        SCOPED_TRACE(ownerStays ? "owner stays" : "owner destroyed");
        Completer<int> gate;
        auto owner = std::make_unique<QObject>();
        std::optional<int> seen;
        auto carryingOn = [](QCoro::Task<int> owned, std::optional<int> &seen) -> QCoro::Task<void> {
            // Here the coroutine itself must go on after the owner is destroyed, with -1 in place
            // of the awaited 7.
            seen = co_await orIfOwnerGone(std::move(owned), -1);
        };
        DetachedTask::start(carryingOn(whileAlive(owner.get(), gate), seen));
        if (!ownerStays)
            owner.reset();
        gate.complete(7);
        ASSERT_TRUE(testsupport::waitUntil([&] { return seen.has_value(); }));
        EXPECT_EQ(*seen, ownerStays ? 7 : -1);
        EXPECT_TRUE(reported.empty());
    }
}

} // namespace
