#pragma once

#include "features/features_namespace.h"

#include <QString>

namespace features::offers {

// What the offer screens need to know about an order made from an offer. Orders live in a feature
// of their own; this is the narrow view it hands back through OfferDetailOrderLinks.
struct OfferLinkedOrder {
    QString id;
    // 1-based unit of the offer's quantity the order was made for.
    qint64 unitIndex = 1;
    bool isCancelled = false;
    QString sourceOfferNumber;
    QString workOrderLabel;

    bool operator==(const OfferLinkedOrder &) const = default;
};

} // namespace features::offers
