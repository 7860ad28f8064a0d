#pragma once

#include "features/features_namespace.h"

#include <QString>

namespace features::offers {

class OfferNumberGenerator {
public:
    // The application clock's current millisecond as upper-case hexadecimal, e.g. 18CC251F400.
    static QString generate();
    // The number to try when `taken` is held by another offer: the current millisecond, or one
    // above `taken` when the clock has not passed it yet (two computers in the same millisecond),
    // in the same format.
    static QString nextAfter(const QString &taken);
};

} // namespace features::offers
