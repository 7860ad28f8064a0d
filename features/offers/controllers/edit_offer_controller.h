#pragma once

#include "features/auth/models/app_user.h"
#include "features/features_namespace.h"
#include "features/offers/models/edit_offer_context.h"
#include "features/offers/models/offer.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace features::offers {

// What depends on an offer's pricing outside the offers feature: the discount request being
// fulfilled, the orders made from the offer with their financial records, and the order
// revisions that carry a revision offer's operational cost. Those records come with the orders
// and discount request work; until an implementation is installed an edit updates the offer and
// the offers list only.
class OfferEditFollowUps {
public:
    virtual ~OfferEditFollowUps() = default;
    // The request with that id, or none when it is not there.
    virtual QCoro::Task<std::optional<EditOfferDiscountRequest>> getDiscountRequest(QString requestId) = 0;
    // Copies the offer's pricing into its active orders and their financial records; the count.
    virtual QCoro::Task<int> syncLinkedOrderPricing(Offer offer, std::optional<EditOfferDiscountRequest> request) = 0;
    // Writes a revision offer's operational cost into the order revisions that share the offer.
    virtual QCoro::Task<void> syncRevisionOperationalCost(Offer offer) = 0;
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
    // made meanwhile stays), with a fresh number when the fulfilled request asks for it. A
    // failure ends the save and reaches the caller. Then puts the stored offer into the offers
    // list and runs the follow-ups, whose failures are only logged. The stored offer.
    static QCoro::Task<Offer> saveUpdatedPricing(Offer offer, Offer::PricingUpdate update,
                                                 std::optional<EditOfferDiscountRequest> request);

    // The whole confirm of an edit, after the page copied its pricing into the configurator:
    // the request lookup, the build from the preview prices and the save.
    static QCoro::Task<Offer> saveEditedOffer(EditOfferContext context, double previewExclVat, double previewInclVat);

private:
    static QCoro::Task<void> syncSavedOfferFollowUp(Offer offer, std::optional<EditOfferDiscountRequest> request);
};

} // namespace features::offers
