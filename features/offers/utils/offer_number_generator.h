#pragma once

#include "features/features_namespace.h"

#include <QString>

namespace features::offers {

class OfferNumberGenerator {
public:
    // The application clock's current millisecond as upper-case hexadecimal, e.g. 18CC251F400.
    static QString generate();
};

} // namespace features::offers
