/*
 * Moves a value along a spring in real time, handing each position to a callback until the spring
 * settles.
 */
#pragma once

#include "common/common_namespace.h"
#include "common/utils/spring_simulation.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>
#include <optional>

namespace common {

// Runs a SpringSimulation on the frame timer and reports each position.
class SpringDriver : public QObject {
    Q_OBJECT

public:
    SpringDriver(double mass, double stiffness, double damping,
                 std::function<void(double)> onValue, QObject *parent = nullptr);

    // Replaces a run still in progress, which then ends without finished.
    void animateTo(double from, double to, double velocity);
    // Leaves the value where the last tick put it and emits nothing.
    void stop();
    bool isRunning() const { return timer_.isActive(); }

Q_SIGNALS:
    // Follows the callback that delivers the end value.
    void finished();

private:
    void tick();

    double mass_, stiffness_, damping_;
    std::function<void(double)> onValue_;
    std::optional<SpringSimulation> simulation_;
    QElapsedTimer clock_;
    QTimer timer_;
};

} // namespace common
