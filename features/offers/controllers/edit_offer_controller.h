#pragma once

#include "features/auth/domain/app_user.h"
#include "features/features_namespace.h"
#include "features/offers/models/edit_offer_context.h"
#include "features/offers/domain/offer.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace features::offers {

// What a pricing edit does to the discount request it fulfils, outside the offers feature's
// editing flow. The orders made from the offer, their financial records and the revisions that
// carry a revision offer's operational cost follow the stored price in the back end
// ("followOfferPricing"), whichever computer edits it, so no step of this computer carries them.
class OfferEditFollowUps {
public:
    virtual ~OfferEditFollowUps() = default;
    // The request with that id, or none when it is not there.
    virtual QCoro::Task<std::optional<EditOfferDiscountRequest>> getDiscountRequest(QString requestId) = 0;
    virtual QCoro::Task<void> completeDiscountRequest(auth::AppUser user, EditOfferDiscountRequest request) = 0;
};

// Writes a new price into a stored offer and brings what depends on it up to date.
class EditOfferController {
public:
    static void setFollowUps(std::shared_ptr<OfferEditFollowUps> followUps);
    static OfferEditFollowUps *followUps();

    // Loads the offer's tank into the configurator, switches the display currency to the
    // offer's and restores its price inputs (a manual price comes back as its percent).
    static QCoro::Task<void> prepareEditSession(Offer offer);

    // The offer with the configurator's pricing: `priceExclVat` and `priceInclVat` are one
    // tank's preview prices in the display currency. The stored prices are in cents
    // (OfferMoney::pricesFor: the total with VAT is made from the rounded total without it).
    // Stores nothing. A price that is not a number throws OfferPriceNotFiniteException; a staff
    // user's price below the staff floor throws OfferPriceBelowStaffFloorException.
    static Offer buildUpdatedOffer(const Offer &offer, const std::optional<QString> &reason, double priceExclVat,
                                   double priceInclVat);
    // What `buildUpdatedOffer` changes, as the change itself: the edit stores only these fields.
    static Offer::PricingUpdate buildPricingUpdate(const Offer &offer, const std::optional<QString> &reason, double priceExclVat,
                                                   double priceInclVat);
    // The rounded display rate of "USD" and "EUR"; none otherwise.
    static std::optional<double> exchangeRateForCurrency(const QString &currency);

    // Writes the new pricing of `offer` into the stored offer, in one step on the stored document
    // that changes nothing else (a colleague's access change or another computer's archive stamp
    // made meanwhile stays), with a fresh number when the fulfilled request asks for it; the back
    // end carries the new price into the offer's orders and records. A failure ends the save and
    // reaches the caller. Then puts the stored offer into the offers list and completes the
    // fulfilled request, whose failure is only logged. The stored offer.
    static QCoro::Task<Offer> saveUpdatedPricing(Offer offer, Offer::PricingUpdate update,
                                                 std::optional<EditOfferDiscountRequest> request);

    // The whole confirm of an edit, after the page copied its pricing into the configurator:
    // the request lookup, the build from the preview prices and the save.
    static QCoro::Task<Offer> saveEditedOffer(EditOfferContext context, double previewExclVat, double previewInclVat);

private:
    static QCoro::Task<void> syncSavedOfferFollowUp(std::optional<EditOfferDiscountRequest> request);
};

} // namespace features::offers
