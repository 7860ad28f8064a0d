/*
 * Plays a spring by sampling its simulation at the time really elapsed since animateTo, so a late
 * tick skips ahead instead of slowing the motion.
 */
#include "common/common_namespace.h"
#include "common/widgets/spring_driver.h"

namespace common {

SpringDriver::SpringDriver(double mass, double stiffness, double damping,
                           std::function<void(double)> onValue, QObject *parent)
    : QObject(parent)
    , mass_(mass)
    , stiffness_(stiffness)
    , damping_(damping)
    , onValue_(std::move(onValue))
{
    timer_.setInterval(16);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &SpringDriver::tick);
}

void SpringDriver::animateTo(double from, double to, double velocity)
{
    simulation_.emplace(mass_, stiffness_, damping_, from, to, velocity);
    clock_.start();
    timer_.start();
}

void SpringDriver::stop()
{
    timer_.stop();
}

void SpringDriver::tick()
{
    if (!simulation_) {
        timer_.stop();
        return;
    }
    const double t = clock_.nsecsElapsed() / 1e9;
    if (simulation_->isDone(t)) {
        // The timer stops before the callbacks run, so a handler of finished can call animateTo
        // without its new run being stopped here. The exact end value is reported last.
        timer_.stop();
        onValue_(simulation_->end());
        Q_EMIT finished();
        return;
    }
    onValue_(simulation_->x(t));
}

} // namespace common
