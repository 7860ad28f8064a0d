#pragma once

#include "features/features_namespace.h"
#include "features/offers/domain/offer.h"

#include <QtGlobal>

namespace features::offers {

// The money rules an offer is stored by, whichever road builds or reprices it: the create-offer
// form, a pricing edit, a revision offer, and the back end's functions that compute the price
// themselves.
class OfferMoney {
public:
    struct Prices {
        // One tank without VAT, in cents of the offer's currency.
        double unitPriceExclVat = 0.0;
        // All tanks without VAT: the unit price times the quantity, to the cent.
        double priceExclVat = 0.0;
        // All tanks with VAT, rounded once from the exact price.
        double priceInclVat = 0.0;
    };

    // One tank's price without VAT in the offer's currency, made into the figures an offer
    // stores, each rounded once from that exact price. The unit price is rounded, so that the
    // printed unit price times the quantity is the printed amount; the VAT-inclusive total is the
    // exact price with VAT for every tank to the cent (the VAT line a document prints takes what
    // the rounded subtotal leaves of it). A quantity below 1 counts as 1, as everywhere an offer
    // is priced.
    static Prices pricesFor(double unitPriceExclVat, qint64 quantity, double kdvRate);

    // Whether every real-valued figure of the offer is a number. Neither the local list nor a
    // document can carry NaN or an infinity faithfully.
    static bool hasFiniteFigures(const Offer &offer);
    // Throws OfferPriceNotFiniteException unless `hasFiniteFigures`. Every write of an offer
    // goes through it, for managers too.
    static void assertFinite(const Offer &offer);
};

} // namespace features::offers
