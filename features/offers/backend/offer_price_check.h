#pragma once

#include "core/models/organization_settings.h"
#include "features/features_namespace.h"
#include "features/offers/domain/offer.h"

namespace features::offers {

// How the back end judges an offer's figures before it stores them: with the firm's own
// parameters (its organisation settings document) and the configurator's engine, never with the
// figures or the settings of the computer that sent the offer. The one place where the back end
// prices a tank; the offer itself is built by the offer model, whose rules apply unchanged.
class OfferPriceCheck {
public:
    // Fails "invalid-argument" (cloud_functions) for a figure no offer can carry: a price that is
    // not a finite number above zero, a negative or non-finite discount, margin, amount or cost, a
    // discount above 100 %, a payment adjustment that takes the whole price, a quantity below 1,
    // an unknown currency, a foreign currency without a positive rate, or a price with VAT that
    // is not the price without VAT plus the firm's VAT.
    static void assertFiguresSound(const Offer &offer, const core::OrganizationSettings &firm);

    // The lowest price of one tank excl. VAT in lira that staff may give for the offer's tank,
    // exclusions and payment type: the larger of the list price less the volume tier's maximum
    // discount and the cost. Every input is the firm's: its unit prices, rates, module sizes and
    // tiers, and the adjustment its settings give the offer's payment type label (never the
    // offer's own percentage). Fails "invalid-argument" for a tank that cannot be priced (no
    // module counts, or sizes the configurator refuses).
    static double staffUnitFloorTl(const Offer &offer, const core::OrganizationSettings &firm);

    // The adjustment the firm's payment types give `label` (the first type with exactly that
    // label), 0 for a label the firm has no payment type for.
    static double paymentAdjustmentPercent(const QString &label, const core::OrganizationSettings &firm);

    // The figures a new offer derives from its tank, worked out with the firm's module sizes and
    // thickness rules: its volume and its sheet thicknesses are set to them. Fails
    // "invalid-argument" for an offer without module counts, with counts the configurator never
    // makes, whose volume is not its tank's (beyond the hundredth the screens show), or whose
    // printed material reads as stainless for a galvanised tank.
    static void deriveTankFigures(Offer &offer, const core::OrganizationSettings &firm);

    // One tank's price excl. VAT in lira, converted at the firm's rounded rate of the currency.
    static double unitPriceTl(const Offer &offer, const core::OrganizationSettings &firm);

    // Whether `unitPriceTl` reaches `floorTl`, allowing for the rounding of the offer's figures
    // to cents of its own currency.
    static bool reachesFloor(const Offer &offer, const core::OrganizationSettings &firm, double unitPriceTl, double floorTl);
};

} // namespace features::offers
