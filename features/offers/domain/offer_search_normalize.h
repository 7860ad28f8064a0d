#pragma once

#include "features/features_namespace.h"

#include <QString>

namespace features::offers {

// The one folding of list searches (offers, orders, customer suggestions): trimmed, lower case,
// and every form of the letter i (dotted, dotless, upper, lower) made the same, so a Turkish
// name typed on any keyboard finds its record.
class OfferSearchNormalize {
public:
    static QString normalize(const QString &text);
};

} // namespace features::offers
