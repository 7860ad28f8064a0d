#include "features/offers/utils/offer_number_generator.h"
#include "features/features_namespace.h"

#include "core/utils/app_clock.h"
#include "core/utils/unix_millis_hex.h"

namespace features::offers {

QString OfferNumberGenerator::generate()
{
    const qint64 micros = core::AppClock::instance().nowMicroseconds();
    // Whole milliseconds, rounded toward the past also before the epoch.
    qint64 millis = micros / 1000;
    if (micros % 1000 < 0)
        --millis;
    return core::UnixMillisHex::encodeMillis(millis);
}

} // namespace features::offers
