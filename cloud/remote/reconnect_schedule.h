#pragma once

#include "cloud/cloud_export.h"

#include <QtGlobal>

#include <functional>

namespace cloud {

// When a lost connection to the firm's server is tried again: at once, then after a short delay
// that doubles up to a cap of a second or two. Each delay keeps a random half to all of its
// length, so the firm's computers spread out instead of arriving in lockstep after a restart.
// A successful connection starts the schedule over.
class KORVALINE_CLOUD_EXPORT ReconnectSchedule {
public:
    // Uniform in [0, 1); tests pass a fixed value.
    using Random = std::function<double()>;

    struct Limits {
        qint64 firstDelayMs;
        qint64 maxDelayMs;
    };

    // The wire protocol's limits and the process's random source.
    ReconnectSchedule();
    ReconnectSchedule(Limits limits, Random random);

    // The delay before the next attempt, counting this one as made.
    qint64 nextDelayMs();
    void reset() { attempts_ = 0; }
    // Attempts since the last successful connection.
    int attempts() const { return attempts_; }

private:
    Limits limits_;
    Random random_;
    int attempts_ = 0;
};

} // namespace cloud
