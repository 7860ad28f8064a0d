#include "features/orders/utils/order_source_offer_pricing_snapshot.h"
#include "features/features_namespace.h"

#include "core/utils/money_rounding.h"
#include "features/offers/utils/revision_offer_pricing.h"

namespace features::orders {

OrderSourceOfferPricingSnapshot OrderSourceOfferPricingSnapshot::fromOffer(const offers::Offer &offer)
{
    const double units = offer.quantity > 0 ? double(offer.quantity) : 1.0;
    OrderSourceOfferPricingSnapshot snapshot;
    snapshot.currency = offer.currency;
    snapshot.isVatFree = offer.isVatFree;
    // Stored money is kept in cents so that the figure printed on the order's documents is the
    // figure stored; a revision's operational cost taken out of its VAT rarely comes out even.
    snapshot.unitPriceExclVat = core::MoneyRounding::toCents(offers::RevisionOfferPricing::billablePriceExclVat(offer) / units);
    snapshot.unitPriceInclVat = core::MoneyRounding::toCents(offers::RevisionOfferPricing::billablePriceInclVat(offer) / units);
    snapshot.isShippingExcluded = offer.isShippingExcluded;
    snapshot.isAssemblyExcluded = offer.isAssemblyExcluded;
    snapshot.paymentType = offer.paymentType;
    snapshot.exchangeRate = offer.exchangeRate;
    return snapshot;
}

QString OrderSourceOfferNumber::forUnit(const QString &offerNumber, qint64 offerQuantity, qint64 unitIndex)
{
    if (offerQuantity > 1)
        return offerNumber + QLatin1Char('-') + QString::number(unitIndex);
    return offerNumber;
}

} // namespace features::orders
