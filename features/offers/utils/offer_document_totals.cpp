#include "features/offers/utils/offer_document_totals.h"
#include "features/features_namespace.h"

#include "core/utils/money_rounding.h"
#include "features/offers/domain/revision_offer_pricing.h"

#include <cmath>

namespace features::offers {

namespace {

double cents(double amount)
{
    return core::MoneyRounding::toCents(amount);
}

} // namespace

OfferDocumentTotals OfferDocumentTotals::of(const Offer &offer, double vatRate)
{
    OfferDocumentTotals totals;
    totals.quantity = offer.quantity > 0 ? offer.quantity : 1;
    const double units = static_cast<double>(totals.quantity);
    totals.unitPrice = cents(offer.priceExclVat / units);
    totals.amount = cents(totals.unitPrice * units);
    totals.hasOperationalCost = RevisionOfferPricing::includesOperationalCostOnOffer(offer);
    if (totals.hasOperationalCost)
        totals.operationalCost = cents(RevisionOfferPricing::operationalCostExclVat(offer, vatRate));
    totals.subtotal = cents(totals.amount + totals.operationalCost);
    if (offer.isVatFree) {
        totals.grandTotal = totals.subtotal;
        return totals;
    }
    // The total with VAT is what the customer agreed to; it stays as stored, and the VAT line
    // takes whatever the rounded subtotal leaves of it.
    totals.grandTotal = cents(cents(offer.priceInclVat)
                              + (totals.hasOperationalCost ? cents(offer.revisionOperationalCostInclVat) : 0.0));
    totals.vat = cents(totals.grandTotal - totals.subtotal);
    return totals;
}

double OfferDocumentTotals::documentVatRate(const Offer &offer, double currentRate)
{
    const double excl = offer.priceExclVat;
    const double incl = offer.priceInclVat;
    if (!(excl > 0) || !std::isfinite(excl) || !std::isfinite(incl))
        return currentRate;
    // The totals are each rounded once from the exact price of one tank (OfferMoney::pricesFor):
    // half a cent a tank of the total without VAT, with its VAT, and half a cent of the total with
    // it; anything further means another rate.
    const double factor = 1.0 + currentRate / 100.0;
    const double units = offer.quantity > 0 ? static_cast<double>(offer.quantity) : 1.0;
    const double expected = excl * factor;
    if (std::fabs(expected - incl) <= 0.005 + 0.005 * units * factor + 1e-9 * std::fabs(incl))
        return currentRate;
    return (incl / excl - 1.0) * 100.0;
}

} // namespace features::offers
