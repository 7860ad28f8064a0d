/*
 * Evaluates the motion of a damped spring in closed form, so any time can be asked for in any
 * order. The constructor picks the damping case and solves its constants from the starting
 * distance and velocity; x(), dx() and isDone() only read them.
 */
#include "common/common_namespace.h"
#include "common/utils/spring_simulation.h"

#include <cmath>

namespace common {

SpringSimulation::SpringSimulation(double mass, double stiffness, double damping, double start,
                                   double end, double velocity)
    : end_(end)
{
    // Solve m x'' + c x' + k x = 0 for the distance from the end.
    const double distance = start - end;
    // The sign decides the case. With mass 1 and stiffness 100, damping 20 gives 0 (critical),
    // damping 10 gives -300 (under) and damping 25 gives 225 (over, with roots -20 and -5).
    const double cmk = damping * damping - 4 * mass * stiffness;
    if (std::abs(cmk) < 1e-9) {
        kind_ = Kind::critical;
        r1_ = -damping / (2 * mass);
        c1_ = distance;
        c2_ = velocity - r1_ * distance;
    } else if (cmk > 0) {
        kind_ = Kind::over;
        r1_ = (-damping - std::sqrt(cmk)) / (2 * mass);
        r2_ = (-damping + std::sqrt(cmk)) / (2 * mass);
        // Solves c1 + c2 = distance and r1 * c1 + r2 * c2 = velocity, the position and speed at
        // time 0.
        c2_ = (velocity - r1_ * distance) / (r2_ - r1_);
        c1_ = distance - c2_;
    } else {
        kind_ = Kind::under;
        r1_ = -damping / (2 * mass);               // decay
        r2_ = std::sqrt(-cmk) / (2 * mass);        // angular frequency
        c1_ = distance;
        c2_ = (velocity - r1_ * distance) / r2_;
    }
}

double SpringSimulation::x(double t) const
{
    switch (kind_) {
    case Kind::critical:
        return end_ + (c1_ + c2_ * t) * std::exp(r1_ * t);
    case Kind::over:
        return end_ + c1_ * std::exp(r1_ * t) + c2_ * std::exp(r2_ * t);
    case Kind::under:
        return end_ + std::exp(r1_ * t) * (c1_ * std::cos(r2_ * t) + c2_ * std::sin(r2_ * t));
    }
    return end_;
}

double SpringSimulation::dx(double t) const
{
    switch (kind_) {
    case Kind::critical: {
        const double e = std::exp(r1_ * t);
        return r1_ * (c1_ + c2_ * t) * e + c2_ * e;
    }
    case Kind::over:
        return c1_ * r1_ * std::exp(r1_ * t) + c2_ * r2_ * std::exp(r2_ * t);
    case Kind::under: {
        const double e = std::exp(r1_ * t);
        const double cosine = std::cos(r2_ * t);
        const double sine = std::sin(r2_ * t);
        return e * (c2_ * r2_ * cosine - c1_ * r2_ * sine) + r1_ * e * (c2_ * sine + c1_ * cosine);
    }
    }
    return 0;
}

bool SpringSimulation::isDone(double t) const
{
    // Both tests are needed: an underdamped spring crosses the end at speed and stands still at
    // its turning points.
    return std::abs(x(t) - end_) < 0.01 && std::abs(dx(t)) < 0.01;
}

} // namespace common
