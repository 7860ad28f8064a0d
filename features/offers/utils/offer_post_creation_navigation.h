#pragma once

#include "features/features_namespace.h"
#include "features/offers/domain/offer.h"

#include <QCoroTask>

class QWidget;

namespace features::offers {

// Where the user lands after an offer was created.
class OfferPostCreationNavigation {
public:
    // Makes itself CreateOfferController's way to the new offer.
    static void install();
    // The configurator's extra margin, discount percent, extra amount, manual price and payment
    // type back to none; the discount amount and the exclusion flags are cleared elsewhere.
    static void resetConfiguratorPricingState();
    // The offers tab with the new offer's detail page above it, every other page above the first
    // closed. Completes when the detail page is closed.
    static QCoro::Task<void> openOfferDetailAfterCreation(QWidget *context, Offer offer);
    // The same, then the new offer's PDF viewer page `viewer` opened above the detail page (the
    // navigator owns it from then on; without a navigator it is deleted).
    static void openBeneathViewer(QWidget *context, const Offer &offer, QWidget *viewer);
};

} // namespace features::offers
