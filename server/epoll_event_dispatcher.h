#pragma once

#include <QAbstractEventDispatcher>

#include <atomic>
#include <chrono>
#include <thread>
#include <unordered_map>
#include <vector>

namespace server {

// The event loop of a thread that holds many connections. Qt's own loops hand the kernel every
// socket the thread watches at each pass (poll), so a pass that answers one request still costs
// a look at every connection; here the kernel keeps the set (epoll) and a pass costs what became
// ready. Level-triggered, as poll is, so a socket notifier sees what it would see under Qt's loops.
// Set on a thread before it starts (QThread::setEventDispatcher); Linux only, as the server is.
class EpollEventDispatcher final : public QAbstractEventDispatcher {
public:
    explicit EpollEventDispatcher(QObject *parent = nullptr);
    ~EpollEventDispatcher() override;

    bool processEvents(QEventLoop::ProcessEventsFlags flags) override;

    void registerSocketNotifier(QSocketNotifier *notifier) override;
    void unregisterSocketNotifier(QSocketNotifier *notifier) override;

    void registerTimer(int timerId, qint64 interval, Qt::TimerType timerType, QObject *object) override;
    bool unregisterTimer(int timerId) override;
    bool unregisterTimers(QObject *object) override;
    QList<TimerInfo> registeredTimers(QObject *object) const override;
    int remainingTime(int timerId) override;

    // Any thread.
    void wakeUp() override;
    void interrupt() override;

private:
    using Clock = std::chrono::steady_clock;

    struct Watched {
        QSocketNotifier *notifiers[3] = {nullptr, nullptr, nullptr}; // by QSocketNotifier::Type
        // What the kernel was last told: whether the descriptor is in the set, and for which
        // notifiers (their kinds make the events asked for).
        bool added = false;
        QSocketNotifier *told[3] = {nullptr, nullptr, nullptr};
        // Waiting in changed_ to be told before the next wait.
        bool changed = false;
    };
    struct Timer {
        int id = 0;
        qint64 intervalMs = 0;
        Qt::TimerType type = Qt::CoarseTimer;
        QObject *object = nullptr;
        Clock::time_point deadline;
        // In its own handler: a loop run from there does not fire it again.
        bool firing = false;
    };

    // Marks a descriptor whose notifiers changed; the kernel hears of it before the next wait.
    void changed(int fd, Watched &watched);
    void tellChanges();
    void watch(int fd, Watched &watched);
    // Milliseconds to the first timer due (0 when one is), -1 without timers.
    int timeToNextTimer() const;
    int activateTimers();
    void drainWakeUps();
    Timer *timer(int timerId);

    int epoll_ = -1;
    // Only the wake-up descriptor: the wait of a pass that leaves the sockets alone.
    int wakeOnlyEpoll_ = -1;
    int wake_ = -1;
    std::atomic<bool> wakeUpPending_{false};
    // The thread running the loop, and whether it woke itself: a post from the loop's own thread
    // (a request's next step queued while its socket is read) needs no write to the descriptor,
    // only a wait that does not block.
    std::atomic<std::thread::id> loopThread_{};
    bool wokeItself_ = false;
    std::atomic<bool> interrupted_{false};
    std::unordered_map<int, Watched> sockets_;
    // Descriptors whose notifiers changed since the last wait.
    std::vector<int> changed_;
    // The notifiers a pass found ready; one unregistered before its turn is taken out (null).
    std::vector<QSocketNotifier *> pending_;
    std::vector<Timer> timers_;
};

} // namespace server
