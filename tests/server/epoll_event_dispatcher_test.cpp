// The network threads' event loop on its own: what is posted from other threads or its own wakes
// it, timers keep Qt's contract, socket notifiers fire for data and hang-ups and not while
// disabled, changes to them within a pass are in force at the next wait, and quitting ends it.
#include "server/epoll_event_dispatcher.h"
#include "tests/support/test_support.h"

#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

using namespace server;

namespace {

// A thread running the dispatcher, with an object living there to run work on.
class LoopThread {
public:
    LoopThread()
    {
        thread_.setEventDispatcher(new EpollEventDispatcher);
        thread_.start();
        context_.moveToThread(&thread_);
    }
    ~LoopThread()
    {
        thread_.quit();
        thread_.wait();
    }
    QObject *context() { return &context_; }
    // Runs `work` on the loop and returns once it ran there.
    void run(const std::function<void()> &work)
    {
        std::atomic<bool> done = false;
        QMetaObject::invokeMethod(&context_, [&] {
            work();
            done = true;
        }, Qt::QueuedConnection);
        ASSERT_TRUE(testsupport::waitUntil([&] { return done.load(); }));
    }

private:
    QThread thread_;
    QObject context_;
};

// Adds what the notifier's socket gives to `bytes` each time it fires; `atEnd` runs at its end.
void countReads(QSocketNotifier &notifier, std::atomic<int> &bytes, std::function<void()> atEnd = {})
{
    QObject::connect(&notifier, &QSocketNotifier::activated, [&bytes, atEnd, fd = int(notifier.socket())] {
        char buffer[16];
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got > 0)
            bytes.fetch_add(int(got));
        else if (got == 0 && atEnd)
            atEnd();
    });
}

} // namespace

// Several threads post as fast as they can while the loop takes in their wake-ups and goes back
// to waiting, many times over, and the loop posts to itself all along (each of its posts posts
// the next, so only its own wake-ups carry the chain once the others are done): every post is
// delivered with nothing else to wake the loop.
TEST(EpollEventDispatcherTest, EveryPostFromOtherThreadsAndItsOwnIsDelivered)
{
    LoopThread loop;
    constexpr int kPosters = 4;
    constexpr int kPostsEach = 50000;
    constexpr int kOwnPosts = 200000;
    std::atomic<int> delivered = 0;
    std::atomic<int> ownDelivered = 0;
    std::function<void()> postOwn = [&] {
        if (ownDelivered.fetch_add(1) + 1 < kOwnPosts)
            QMetaObject::invokeMethod(loop.context(), postOwn, Qt::QueuedConnection);
    };
    QMetaObject::invokeMethod(loop.context(), postOwn, Qt::QueuedConnection);
    std::vector<std::thread> posters;
    for (int p = 0; p < kPosters; ++p) {
        posters.emplace_back([&, p] {
            for (int i = 0; i < kPostsEach; ++i) {
                QMetaObject::invokeMethod(loop.context(), [&] { delivered.fetch_add(1); }, Qt::QueuedConnection);
                // Now and then the loop catches up and goes back to waiting.
                if (i % (64 + p) == 0)
                    std::this_thread::yield();
            }
        });
    }
    for (auto &poster : posters)
        poster.join();
    EXPECT_TRUE(testsupport::waitUntil([&] { return delivered.load() == kPosters * kPostsEach; })) << delivered.load();
    EXPECT_TRUE(testsupport::waitUntil([&] { return ownDelivered.load() == kOwnPosts; })) << ownDelivered.load();
}

TEST(EpollEventDispatcherTest, TimersFireAsQtsDoAndStopWhenStopped)
{
    LoopThread loop;
    std::atomic<int> singleShots = 0;
    std::atomic<int> zeroTicks = 0;
    std::atomic<int> ticks = 0;
    std::atomic<int> remainingAtStart = -2;
    std::unique_ptr<QTimer> zero;
    std::unique_ptr<QTimer> repeating;
    loop.run([&] {
        QTimer::singleShot(5, loop.context(), [&] { singleShots.fetch_add(1); });
        // A zero timer runs at every pass of an otherwise idle loop; it stops itself.
        zero = std::make_unique<QTimer>();
        zero->setInterval(0);
        QObject::connect(zero.get(), &QTimer::timeout, [&] {
            if (zeroTicks.fetch_add(1) + 1 == 5)
                zero->stop();
        });
        zero->start();
        repeating = std::make_unique<QTimer>();
        repeating->setTimerType(Qt::PreciseTimer);
        repeating->setInterval(2);
        QObject::connect(repeating.get(), &QTimer::timeout, [&] {
            if (ticks.fetch_add(1) + 1 == 3)
                repeating->stop();
        });
        repeating->start();
        remainingAtStart = repeating->remainingTime();
    });
    EXPECT_GE(remainingAtStart.load(), 0);
    EXPECT_LE(remainingAtStart.load(), 2);
    ASSERT_TRUE(testsupport::waitUntil([&] { return singleShots.load() == 1 && zeroTicks.load() == 5 && ticks.load() == 3; }));
    // A later timer fired: the stopped ones had their chances since.
    std::atomic<bool> later = false;
    loop.run([&] { QTimer::singleShot(20, loop.context(), [&] { later = true; }); });
    ASSERT_TRUE(testsupport::waitUntil([&] { return later.load(); }));
    EXPECT_EQ(singleShots.load(), 1);
    EXPECT_EQ(zeroTicks.load(), 5);
    EXPECT_EQ(ticks.load(), 3);
    loop.run([&] {
        EXPECT_FALSE(repeating->isActive());
        zero.reset();
        repeating.reset();
    });
}

TEST(EpollEventDispatcherTest, SocketNotifiersFireForDataAndHangUpsButNotWhileDisabled)
{
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, pair), 0);
    LoopThread loop;
    std::atomic<int> bytes = 0;
    std::atomic<bool> hungUp = false;
    std::unique_ptr<QSocketNotifier> notifier;
    loop.run([&] {
        notifier = std::make_unique<QSocketNotifier>(pair[0], QSocketNotifier::Read);
        countReads(*notifier, bytes, [&] {
            hungUp = true;
            notifier->setEnabled(false);
        });
    });
    ASSERT_EQ(::write(pair[1], "a", 1), 1);
    ASSERT_TRUE(testsupport::waitUntil([&] { return bytes.load() == 1; }));
    ASSERT_EQ(::write(pair[1], "bc", 2), 2);
    ASSERT_TRUE(testsupport::waitUntil([&] { return bytes.load() == 3; }));

    loop.run([&] { notifier->setEnabled(false); });
    ASSERT_EQ(::write(pair[1], "d", 1), 1);
    // Passes of the loop went by with the byte waiting.
    for (int i = 0; i < 3; ++i)
        loop.run([] {});
    EXPECT_EQ(bytes.load(), 3);
    loop.run([&] { notifier->setEnabled(true); });
    ASSERT_TRUE(testsupport::waitUntil([&] { return bytes.load() == 4; }));

    ::close(pair[1]);
    EXPECT_TRUE(testsupport::waitUntil([&] { return hungUp.load(); }));
    loop.run([&] { notifier.reset(); });
    ::close(pair[0]);
}

// Notifiers switched within one pass reach the kernel before the next wait: one switched on and
// off again (an answer written at once) never fires, one switched on fires, and a socket closed
// and replaced under the same number in that pass is watched under its new notifier.
TEST(EpollEventDispatcherTest, NotifierChangesWithinAPassAreToldBeforeTheWait)
{
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, pair), 0);
    LoopThread loop;
    std::atomic<int> writable = 0;
    std::unique_ptr<QSocketNotifier> reader;
    std::unique_ptr<QSocketNotifier> writer;
    loop.run([&] {
        reader = std::make_unique<QSocketNotifier>(pair[0], QSocketNotifier::Read);
        writer = std::make_unique<QSocketNotifier>(pair[0], QSocketNotifier::Write);
        QObject::connect(writer.get(), &QSocketNotifier::activated, [&] {
            writable.fetch_add(1);
            writer->setEnabled(false);
        });
        // The socket can be written to all along: switched off before the wait, it must not fire.
        writer->setEnabled(false);
    });
    for (int i = 0; i < 3; ++i)
        loop.run([] {});
    EXPECT_EQ(writable.load(), 0);
    loop.run([&] {
        writer->setEnabled(false);
        writer->setEnabled(true);
    });
    ASSERT_TRUE(testsupport::waitUntil([&] { return writable.load() == 1; }));
    for (int i = 0; i < 3; ++i)
        loop.run([] {});
    EXPECT_EQ(writable.load(), 1);

    std::atomic<int> bytes = 0;
    int other[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> replacement;
    loop.run([&] {
        const int number = pair[0];
        writer.reset();
        reader.reset();
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, other), 0);
        // The new socket takes the old one's number, as a connection accepted right after
        // another closed would.
        ASSERT_EQ(::dup2(other[0], number), number);
        ::close(other[0]);
        other[0] = number;
        replacement = std::make_unique<QSocketNotifier>(other[0], QSocketNotifier::Read);
        countReads(*replacement, bytes);
    });
    ASSERT_EQ(::write(other[1], "xy", 2), 2);
    EXPECT_TRUE(testsupport::waitUntil([&] { return bytes.load() == 2; }));
    loop.run([&] { replacement.reset(); });
    ::close(other[0]);
    ::close(other[1]);
    ::close(pair[1]);
}
