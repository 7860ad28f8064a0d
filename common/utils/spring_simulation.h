#pragma once
#include "common/common_namespace.h"


namespace common {

// A damped spring moving a value from `start` to `end`, started with `velocity` (units per
// second): the motion of the switch thumb and of the segmented control's selection.
class SpringSimulation {
public:
    SpringSimulation(double mass, double stiffness, double damping, double start, double end,
                     double velocity);

    double x(double seconds) const;
    double dx(double seconds) const;
    // At rest at the end: within a hundredth of a unit and moving slower than that per second.
    bool isDone(double seconds) const;

    double end() const { return end_; }

private:
    double end_;
    double r1_ = 0, r2_ = 0, c1_ = 0, c2_ = 0; // roots and coefficients
    enum class Kind { critical, over, under } kind_;
};

} // namespace common
