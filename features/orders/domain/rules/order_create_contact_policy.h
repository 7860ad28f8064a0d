#pragma once

#include "features/features_namespace.h"
#include "features/offers/domain/offer.h"

#include <QString>

namespace features::orders {

// An order needs the customer's contact name and phone. What the offer lacks is asked for before
// its orders are made, and only that: a value the offer has is never replaced.
class OrderCreateContactPolicy {
public:
    static bool needsContactName(const offers::Offer &offer);
    static bool needsContactPhone(const offers::Offer &offer);
    static bool needsContactCapture(const offers::Offer &offer);
    // The offer with the missing name and phone taken from `name` and `phone`, both trimmed; the
    // offer's own values stay.
    static offers::Offer mergeContactDetails(const QString &name, const QString &phone, const offers::Offer &offer);
};

} // namespace features::orders
