#pragma once

#include "cloud/documents/value.h"
#include "cloud/functions/function_registry.h"
#include "features/features_namespace.h"
#include "features/offers/domain/offer.h"

#include <QString>

namespace features::offers {

// The back end's callables that store an offer's price: new offers are created and stored offers
// repriced only through them, and the access rules refuse clients every write of a price field.
// Each works in the caller's own firm (as its account record names it) and judges the figures
// with that firm's organisation settings (OfferPriceCheck): staff are held to the lowest price
// they may give, managers and the root are not.
//
// "createOffer" — stores a new offer without ever replacing a stored one.
//   data:   "offer" (map: the offer's document form, "id" and "offerNumber" the number it was
//           given), "discountRequestId" (text, optional: the caller's pending request raised for
//           this offer before it was stored; it follows the offer to a new number),
//           "groupedOrderIds" (list of texts, revision offers only).
//   An ordinary offer is written with a create-only check, in one transaction with the check of
//   the numbers renumbered offers took: when its number is taken, the next free one (the back
//   end's current millisecond, or one above the number taken, in the same upper-case hexadecimal)
//   becomes its id and number. A revision offer keeps its number and replaces only a revision
//   offer of the same order or of one of the grouped orders, and only one the caller sees.
//   answer: "offerId", "offerNumber" (text: as stored).
//   fails:  "invalid-argument" (no readable offer, or figures no offer can carry),
//           "permission-denied" (no firm, not one who may make offers, or another member's name
//           for anyone but managers and the root), "failed-precondition" (a staff price below
//           the floor), "already-exists" (a revision number held by an unrelated offer),
//           "aborted" (no free number found).
//
// "updateOfferPricing" — writes new pricing into a stored offer, in one transaction on the
//   stored document and only the pricing fields, so other changes made meanwhile stay.
//   data:   "offerId" (text), "pricing" (map, see encodePricing), "renumber" (bool: the edit
//           fulfils a request raised from the offer's detail page; the offer gets a fresh
//           number, its id stays).
//   "lastEditedAt" is the back end's time, "lastEditedByUserId" the caller.
//   Staff are held to the floor unless a completed discount request of the offer, answered by
//   a manager or the root, granted the stored price: then the stored price is their floor when
//   it is lower.
//   answer: "offer" (map: the stored offer's document form after the edit).
//   fails:  as "createOffer"; "not-found" (no such offer in the caller's sight).
class OfferPricingFunctions {
public:
    static inline const QString kCreateOffer = QStringLiteral("createOffer");
    static inline const QString kUpdateOfferPricing = QStringLiteral("updateOfferPricing");

    static void registerIn(cloud::FunctionRegistry &registry);

    // The pricing of an edit as "updateOfferPricing" takes it; `lastEditedAt` and
    // `lastEditedByUserId` are the back end's to set and do not travel.
    static cloud::MapValue encodePricing(const Offer::PricingUpdate &update);
    // Throws cloud::BackEndException "invalid-argument" for a missing or mistyped field.
    static Offer::PricingUpdate decodePricing(const cloud::MapValue &pricing);
};

} // namespace features::offers
