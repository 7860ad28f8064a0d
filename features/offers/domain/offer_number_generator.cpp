/*
 * Makes offer numbers from the clock's milliseconds, and steps past a number that is already
 * taken.
 */
#include "features/offers/domain/offer_number_generator.h"
#include "features/features_namespace.h"

#include "core/utils/app_clock.h"
#include "core/utils/unix_millis_hex.h"
#include "features/offers/domain/offer_sort.h"

#include <algorithm>

namespace features::offers {

QString OfferNumberGenerator::generate()
{
    const qint64 micros = core::AppClock::instance().nowMicroseconds();
    // Whole milliseconds, rounded toward the past also before the epoch.
    qint64 millis = micros / 1000;
    // Division truncates toward zero: -1500 microseconds gives -1 with remainder -500, so one more
    // is taken off to reach -2.
    if (micros % 1000 < 0)
        --millis;
    return core::UnixMillisHex::encodeMillis(millis);
}

QString OfferNumberGenerator::nextAfter(const QString &taken)
{
    const QString now = generate();
    const std::optional<qint64> takenMillis = parseOfferNumberMillis(taken);
    const std::optional<qint64> nowMillis = parseOfferNumberMillis(now);
    // A taken number that does not parse cannot be compared, so the current one is used.
    if (!takenMillis || !nowMillis || *nowMillis > *takenMillis)
        return now;
    return core::UnixMillisHex::encodeMillis(*takenMillis + 1);
}

} // namespace features::offers
