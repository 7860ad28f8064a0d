#pragma once

#include "features/features_namespace.h"
#include "features/offers/domain/offer.h"

#include <QCoroTask>

namespace features::offers {

// Puts a stored tank into the global configurator. The module values go first: every change of
// them clears the configurator's price adjustments, so what is set after them stays.
class TankConfiguratorOfferLoader {
public:
    // The offer's six module values, its material flags and its exclusion flags.
    static void loadFromOffer(const Offer &offer);
};

// Restores an offer's price inputs into the configurator after its tank was loaded. A manual
// price is never restored: the offer keeps it as the discount or margin percent it means.
class OfferPriceAdjustmentRestore {
public:
    static void applyFromOffer(const Offer &offer);
};

// Before the price adjustment page opens for a revision offer: amounts are typed and shown in
// the parent offer's currency.
class RevisionOfferConfiguratorSetup {
public:
    static QCoro::Task<void> applyFromParentOffer(Offer parentOffer);
};

} // namespace features::offers
