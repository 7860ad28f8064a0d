#pragma once

#include "features/features_namespace.h"
#include "features/offers/domain/offer.h"

#include <QtGlobal>

namespace features::offers {

// The money an offer document prints, every figure in cents, made so that the printed figures
// add up: unit price × quantity = amount, amount + operational cost = subtotal, subtotal + VAT =
// grand total. Offers stored before prices were kept in cents print through the same rules and
// add up as well.
struct OfferDocumentTotals {
    // The quantity of the product row; a stored quantity below 1 prints and prices as 1.
    qint64 quantity = 1;
    // The stored total without VAT divided by the quantity, rounded to cents.
    double unitPrice = 0.0;
    // unitPrice × quantity.
    double amount = 0.0;
    // The customer's operational cost of a revision offer without VAT (its own row), or 0.
    bool hasOperationalCost = false;
    double operationalCost = 0.0;
    // amount + operationalCost.
    double subtotal = 0.0;
    // grandTotal − subtotal; 0 for a VAT-free offer, which prints no VAT line.
    double vat = 0.0;
    // The stored total with VAT (and the operational cost with VAT); the subtotal for a
    // VAT-free offer.
    double grandTotal = 0.0;

    static OfferDocumentTotals of(const Offer &offer, double vatRate);

    // The VAT rate a document of the offer names and computes with. The firm's current rate
    // when the offer's stored totals agree with it to the cent; otherwise (the offer was priced
    // under another rate) the rate its stored totals imply, so that the VAT label matches the VAT
    // printed beside it.
    static double documentVatRate(const Offer &offer, double currentRate);
};

} // namespace features::offers
