#include "app/splash/splash_constants.h"

#include <cmath>

namespace {

int lerpChannel(int from, int to, double t)
{
    return int(std::lround(from + (to - from) * t));
}

// Per-channel linear interpolation, each channel rounded to the nearest step.
QColor lerp(const QColor &from, const QColor &to, double t)
{
    return QColor(lerpChannel(from.red(), to.red(), t), lerpChannel(from.green(), to.green(), t),
                  lerpChannel(from.blue(), to.blue(), t), lerpChannel(from.alpha(), to.alpha(), t));
}

} // namespace

QColor SplashConstants::statusLabelColor(bool isDark)
{
    constexpr double towards = 0.4;
    return isDark ? lerp(QColor::fromRgba(0xFF92A6D8), QColor::fromRgba(0xFFFFFFFF), towards)
                  : lerp(QColor::fromRgba(0xFF6B7280), QColor::fromRgba(0xFF1A2744), towards);
}

QColor SplashConstants::mutedTextColor(bool isDark)
{
    return QColor::fromRgba(isDark ? 0xFF92A6D8 : 0xFF6B7280);
}

QColor SplashConstants::foregroundColor(bool isDark)
{
    return isDark ? QColor(Qt::white) : QColor(Qt::black);
}
