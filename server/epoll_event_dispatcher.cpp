#include "server/epoll_event_dispatcher.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QtDebug>

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <limits>
#include <optional>
#include <system_error>
#include <utility>

namespace server {

namespace {

constexpr int kEventsAPass = 256;

// What wakes each kind of notifier (by QSocketNotifier::Type), as Qt's own loops map poll's
// answer: a hang-up or an error wakes every kind.
constexpr uint32_t kWakes[3] = {EPOLLIN | EPOLLHUP | EPOLLERR, EPOLLOUT | EPOLLHUP | EPOLLERR, EPOLLPRI | EPOLLHUP | EPOLLERR};

int checked(int result, const char *what)
{
    if (result < 0)
        throw std::system_error(errno, std::generic_category(), what);
    return result;
}

} // namespace

EpollEventDispatcher::EpollEventDispatcher(QObject *parent)
    : QAbstractEventDispatcher(parent)
{
    epoll_ = checked(epoll_create1(EPOLL_CLOEXEC), "epoll_create1");
    wakeOnlyEpoll_ = checked(epoll_create1(EPOLL_CLOEXEC), "epoll_create1");
    wake_ = checked(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK), "eventfd");
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = wake_;
    checked(epoll_ctl(epoll_, EPOLL_CTL_ADD, wake_, &event), "epoll_ctl");
    checked(epoll_ctl(wakeOnlyEpoll_, EPOLL_CTL_ADD, wake_, &event), "epoll_ctl");
}

EpollEventDispatcher::~EpollEventDispatcher()
{
    ::close(wake_);
    ::close(wakeOnlyEpoll_);
    ::close(epoll_);
}

bool EpollEventDispatcher::processEvents(QEventLoop::ProcessEventsFlags flags)
{
    loopThread_.store(std::this_thread::get_id(), std::memory_order_relaxed);
    interrupted_.store(false, std::memory_order_relaxed);
    emit awake();
    if (std::exchange(wokeItself_, false)) {
        // Cleared before the posted events are sent, as a drained wake-up is: what was posted
        // before is sent below, what is posted after wakes the loop again.
        wakeUpPending_.store(false, std::memory_order_release);
    }
    // An event posted from here on wakes the wait below (postEvent calls wakeUp), so the wait
    // needs no look at the posted events of its own.
    QCoreApplication::sendPostedEvents();

    const bool includeTimers = !(flags & QEventLoop::X11ExcludeTimers);
    const bool includeNotifiers = !(flags & QEventLoop::ExcludeSocketNotifiers);
    const bool canWait = (flags & QEventLoop::WaitForMoreEvents) && !interrupted_.load(std::memory_order_relaxed);
    if (canWait)
        emit aboutToBlock();
    if (interrupted_.load(std::memory_order_relaxed))
        return false;

    int timeoutMs = 0;
    if (canWait && !wokeItself_)
        timeoutMs = includeTimers ? timeToNextTimer() : -1;

    tellChanges();
    epoll_event events[kEventsAPass];
    const int ready = epoll_wait(includeNotifiers ? epoll_ : wakeOnlyEpoll_, events, kEventsAPass, timeoutMs);
    if (ready < 0 && errno != EINTR)
        qErrnoWarning("epoll_wait");

    int handled = 0;
    pending_.clear();
    for (int i = 0; i < ready; ++i) {
        const int fd = events[i].data.fd;
        if (fd == wake_) {
            drainWakeUps();
            ++handled;
            continue;
        }
        const auto it = sockets_.find(fd);
        if (it == sockets_.end())
            continue;
        const uint32_t got = events[i].events;
        for (int type = 0; type < 3; ++type) {
            if (QSocketNotifier *notifier = it->second.notifiers[type]; notifier && (got & kWakes[type]))
                pending_.push_back(notifier);
        }
    }
    if (includeNotifiers) {
        QEvent activated(QEvent::SockAct);
        // By index: a notifier's handler may register others, which the next pass finds.
        for (size_t i = 0; i < pending_.size(); ++i) {
            if (QSocketNotifier *notifier = std::exchange(pending_[i], nullptr)) {
                QCoreApplication::sendEvent(notifier, &activated);
                ++handled;
            }
        }
        pending_.clear();
    }
    if (includeTimers)
        handled += activateTimers();
    return handled > 0;
}

void EpollEventDispatcher::drainWakeUps()
{
    // Read first, then cleared, both before the next pass sends the posted events: a post
    // between the two writes nothing and is sent by that pass, a post after them writes again.
    // Cleared first, a write landing before the read would be swallowed with the flag left
    // set, and no post would wake this thread again.
    uint64_t count = 0;
    while (::read(wake_, &count, sizeof count) < 0 && errno == EINTR) {
    }
    wakeUpPending_.store(false, std::memory_order_release);
}

void EpollEventDispatcher::wakeUp()
{
    if (wakeUpPending_.exchange(true, std::memory_order_acq_rel))
        return;
    if (loopThread_.load(std::memory_order_relaxed) == std::this_thread::get_id()) {
        // The loop is not waiting, it is running this: its next wait only must not block.
        wokeItself_ = true;
        return;
    }
    const uint64_t one = 1;
    while (::write(wake_, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

void EpollEventDispatcher::interrupt()
{
    interrupted_.store(true, std::memory_order_relaxed);
    wakeUp();
}

void EpollEventDispatcher::registerSocketNotifier(QSocketNotifier *notifier)
{
    const int fd = int(notifier->socket());
    const int type = int(notifier->type());
    if (fd < 0 || type < 0 || type > 2)
        return;
    Watched &watched = sockets_[fd];
    if (watched.notifiers[type] && watched.notifiers[type] != notifier)
        qWarning("QSocketNotifier: Multiple socket notifiers for same socket %d and type %d", fd, type);
    watched.notifiers[type] = notifier;
    changed(fd, watched);
}

void EpollEventDispatcher::unregisterSocketNotifier(QSocketNotifier *notifier)
{
    std::replace(pending_.begin(), pending_.end(), notifier, static_cast<QSocketNotifier *>(nullptr));
    const int fd = int(notifier->socket());
    const auto it = sockets_.find(fd);
    if (it == sockets_.end())
        return;
    bool found = false;
    for (QSocketNotifier *&slot : it->second.notifiers) {
        if (slot == notifier) {
            slot = nullptr;
            found = true;
        }
    }
    if (!found)
        return;
    Watched &watched = it->second;
    if (!watched.notifiers[0] && !watched.notifiers[1] && !watched.notifiers[2]) {
        // Out of the set at once, not at the next wait: the descriptor may be closed and its
        // number given to a new socket before then.
        watch(fd, watched);
        return;
    }
    changed(fd, watched);
}

void EpollEventDispatcher::changed(int fd, Watched &watched)
{
    if (watched.changed)
        return;
    watched.changed = true;
    changed_.push_back(fd);
}

void EpollEventDispatcher::tellChanges()
{
    // A socket's write notifier is switched on for each answer written and off once the answer
    // is out, mostly within one pass; told only at the wait, the two cost no system call.
    for (const int fd : changed_) {
        const auto it = sockets_.find(fd);
        if (it == sockets_.end() || !it->second.changed)
            continue;
        Watched &watched = it->second;
        watched.changed = false;
        if (watched.added && std::equal(std::begin(watched.notifiers), std::end(watched.notifiers), std::begin(watched.told)))
            continue;
        watch(fd, watched);
    }
    changed_.clear();
}

void EpollEventDispatcher::watch(int fd, Watched &watched)
{
    epoll_event event{};
    if (watched.notifiers[QSocketNotifier::Read])
        event.events |= EPOLLIN;
    if (watched.notifiers[QSocketNotifier::Write])
        event.events |= EPOLLOUT;
    if (watched.notifiers[QSocketNotifier::Exception])
        event.events |= EPOLLPRI;
    event.data.fd = fd;
    if (event.events == 0) {
        // A descriptor already closed left the set by itself.
        if (watched.added)
            epoll_ctl(epoll_, EPOLL_CTL_DEL, fd, &event);
        sockets_.erase(fd);
        return;
    }
    // Told whenever a notifier changed, even when the kinds stand: a descriptor closed behind its
    // notifiers and opened again under the same number left the set on its close.
    int result = epoll_ctl(epoll_, watched.added ? EPOLL_CTL_MOD : EPOLL_CTL_ADD, fd, &event);
    if (result < 0 && errno == ENOENT)
        result = epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &event);
    else if (result < 0 && errno == EEXIST)
        result = epoll_ctl(epoll_, EPOLL_CTL_MOD, fd, &event);
    if (result < 0) {
        qErrnoWarning("QSocketNotifier: cannot watch socket %d", fd);
        watched.added = false;
        return;
    }
    watched.added = true;
    std::copy(std::begin(watched.notifiers), std::end(watched.notifiers), std::begin(watched.told));
}

void EpollEventDispatcher::registerTimer(int timerId, qint64 interval, Qt::TimerType timerType, QObject *object)
{
    const qint64 intervalMs = std::max<qint64>(interval, 0);
    timers_.push_back(Timer{timerId, intervalMs, timerType, object, Clock::now() + std::chrono::milliseconds(intervalMs), false});
}

bool EpollEventDispatcher::unregisterTimer(int timerId)
{
    const Timer *t = timer(timerId);
    if (!t)
        return false;
    timers_.erase(timers_.begin() + (t - timers_.data()));
    return true;
}

bool EpollEventDispatcher::unregisterTimers(QObject *object)
{
    const auto removed = std::remove_if(timers_.begin(), timers_.end(), [object](const Timer &t) { return t.object == object; });
    const bool any = removed != timers_.end();
    timers_.erase(removed, timers_.end());
    return any;
}

QList<QAbstractEventDispatcher::TimerInfo> EpollEventDispatcher::registeredTimers(QObject *object) const
{
    QList<TimerInfo> found;
    for (const Timer &t : timers_) {
        if (t.object == object)
            found.append(TimerInfo(t.id, int(t.intervalMs), t.type));
    }
    return found;
}

int EpollEventDispatcher::remainingTime(int timerId)
{
    const Timer *t = timer(timerId);
    if (!t)
        return -1;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(t->deadline - Clock::now()).count();
    return int(std::max<qint64>(left, 0));
}

EpollEventDispatcher::Timer *EpollEventDispatcher::timer(int timerId)
{
    const auto it = std::find_if(timers_.begin(), timers_.end(), [timerId](const Timer &t) { return t.id == timerId; });
    return it == timers_.end() ? nullptr : &*it;
}

int EpollEventDispatcher::timeToNextTimer() const
{
    std::optional<Clock::time_point> first;
    for (const Timer &t : timers_) {
        if (!t.firing && (!first || t.deadline < *first))
            first = t.deadline;
    }
    if (!first)
        return -1;
    // Rounded up: a wait that ends before the deadline would only come back to wait again.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*first - Clock::now()).count();
    return int(std::clamp<qint64>(left, 0, std::numeric_limits<int>::max()));
}

int EpollEventDispatcher::activateTimers()
{
    const Clock::time_point now = Clock::now();
    // Most passes find none due: they are spared the list below.
    if (std::none_of(timers_.begin(), timers_.end(), [now](const Timer &t) { return !t.firing && t.deadline <= now; }))
        return 0;
    std::vector<std::pair<Clock::time_point, int>> due;
    for (const Timer &t : timers_) {
        if (!t.firing && t.deadline <= now)
            due.emplace_back(t.deadline, t.id);
    }
    std::sort(due.begin(), due.end());
    int fired = 0;
    for (const auto &[deadline, id] : due) {
        // Looked up again each time: a handler may stop or start timers, this one included.
        Timer *t = timer(id);
        if (!t || t->firing)
            continue;
        // As Qt's own timers: the next timeout keeps the rhythm, unless it already passed.
        const auto interval = std::chrono::milliseconds(t->intervalMs);
        t->deadline += interval;
        if (t->deadline < now)
            t->deadline = now + interval;
        t->firing = true;
        QObject *object = t->object;
        QTimerEvent event(id);
        QCoreApplication::sendEvent(object, &event);
        if (Timer *still = timer(id))
            still->firing = false;
        ++fired;
    }
    return fired;
}

} // namespace server
