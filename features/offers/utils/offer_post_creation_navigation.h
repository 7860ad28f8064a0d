#pragma once

#include "features/features_namespace.h"
#include "features/offers/models/offer.h"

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
    // The offers tab with the new offer highlighted, every page above the first closed. The
    // offer detail page takes the highlight's place once it exists.
    static QCoro::Task<void> openOfferDetailAfterCreation(QWidget *context, Offer offer);
    // The same with the new offer's PDF viewer `viewer` kept on top: every page between the first
    // and the viewer closes.
    static void placeBeneathViewer(QWidget *context, const Offer &offer, QWidget *viewer);
};

} // namespace features::offers
