#pragma once

#include "core/utils/app_clock.h"
#include "core/utils/completer.h"

#include <algorithm>
#include <chrono>
#include <vector>

using namespace core;

// A clock that stands still until the test moves it. Waits started on it complete, in the order
// they fall due, when `advance` passes their time; time never moves by itself, so a test
// asserts on what happened by a given moment, never on how long it took.
class ManualClock : public AppClock {
public:
    static constexpr qint64 kStartMicroseconds = 1'700'000'000'000'000;

    qint64 nowMicroseconds() const override { return now_; }

    QCoro::Task<void> delay(std::chrono::milliseconds duration) override
    {
        Completer<void> due;
        timers_.push_back({now_ + duration.count() * 1000, sequence_++, due});
        co_await due;
    }

    // Moves time forward, firing every wait that falls due on the way at its own moment.
    void advance(std::chrono::milliseconds duration)
    {
        const qint64 target = now_ + duration.count() * 1000;
        for (;;) {
            auto next = std::min_element(timers_.begin(), timers_.end(), [](const auto &a, const auto &b) {
                return a.dueMicroseconds != b.dueMicroseconds ? a.dueMicroseconds < b.dueMicroseconds
                                                              : a.sequence < b.sequence;
            });
            if (next == timers_.end() || next->dueMicroseconds > target)
                break;
            Timer timer = *next;
            timers_.erase(next);
            now_ = timer.dueMicroseconds;
            timer.due.complete();
        }
        now_ = target;
    }

    qint64 elapsedMilliseconds() const { return (now_ - kStartMicroseconds) / 1000; }
    int pendingWaits() const { return int(timers_.size()); }

private:
    struct Timer {
        qint64 dueMicroseconds;
        quint64 sequence;
        Completer<void> due;
    };

    qint64 now_ = kStartMicroseconds;
    quint64 sequence_ = 0;
    std::vector<Timer> timers_;
};
