#pragma once

#include "features/features_namespace.h"
#include "features/offers/pages/offer_detail/offer_detail_action_id.h"
#include "features/offers/pages/offer_detail/offer_detail_capabilities.h"

#include <QList>

namespace features::offers {

// Where each offered action sits: shortcut links, at most one full-width primary button, and the
// more-actions sheet.
struct OfferDetailActionLayout {
    QList<OfferDetailActionId> shortcuts;
    QList<OfferDetailActionId> priority;
    QList<OfferDetailActionId> sheet;

    bool isEmpty() const { return shortcuts.isEmpty() && priority.isEmpty() && sheet.isEmpty(); }
    bool hasSheet() const { return !sheet.isEmpty(); }

    // Pure.
    static OfferDetailActionLayout resolve(const OfferDetailCapabilities &capabilities, bool showPricing);

    bool operator==(const OfferDetailActionLayout &) const = default;
};

} // namespace features::offers
