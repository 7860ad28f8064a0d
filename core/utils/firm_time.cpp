/*
 * Re-expresses a valid instant at the firm's fixed offset; the moment itself stays the same.
 */
#include "core/utils/firm_time.h"

namespace core {

QDateTime FirmTime::of(const QDateTime &instant)
{
    if (!instant.isValid())
        return instant;
    return instant.toOffsetFromUtc(int(kOffsetSeconds));
}

} // namespace core
