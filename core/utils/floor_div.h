#pragma once

#include <QtGlobal>

namespace core {

// Division rounded towards minus infinity: an instant before 1970 still falls in its own second
// and day, where plain division would round it up into the next one.
constexpr qint64 floorDiv(qint64 value, qint64 divisor)
{
    qint64 quotient = value / divisor;
    if (value % divisor != 0 && (value < 0) != (divisor < 0))
        --quotient;
    return quotient;
}

} // namespace core
