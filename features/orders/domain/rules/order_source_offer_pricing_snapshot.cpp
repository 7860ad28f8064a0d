#include "features/orders/domain/rules/order_source_offer_pricing_snapshot.h"
#include "features/features_namespace.h"

#include "core/utils/money_rounding.h"
#include "features/offers/domain/revision_offer_pricing.h"

#include <algorithm>
#include <cmath>

namespace features::orders {

double OrderSourceOfferPricingSnapshot::centsShare(double total, qint64 parts, qint64 part)
{
    const double rounded = core::MoneyRounding::toCents(total);
    if (!std::isfinite(rounded))
        return rounded;
    const qint64 count = std::max<qint64>(parts, 1);
    const qint64 index = std::clamp<qint64>(part, 1, count);
    // Whole cents: the even part, and one cent more (less, for a negative total) for each of
    // the first parts until the remainder is spent.
    const qint64 cents = std::llround(rounded * 100.0);
    const qint64 even = cents / count;
    const qint64 remainder = cents % count;
    const qint64 mine = even + (index <= std::abs(remainder) ? (remainder > 0 ? 1 : -1) : 0);
    // A division of whole cents by 100 is the double nearest those cents, as MoneyRounding gives.
    return double(mine) / 100.0;
}

OrderSourceOfferPricingSnapshot OrderSourceOfferPricingSnapshot::forShare(const offers::Offer &offer, qint64 share,
                                                                          std::optional<double> kdvRate)
{
    const qint64 units = offer.quantity > 0 ? offer.quantity : 1;
    OrderSourceOfferPricingSnapshot snapshot;
    snapshot.currency = offer.currency;
    snapshot.isVatFree = offer.isVatFree;
    // Each unit's price is a share of the offer's total to the cent, so the units of an offer
    // (and the records and reports that add them) come to the offer's total exactly; a
    // revision's operational cost taken out of its VAT rarely comes out even.
    snapshot.unitPriceExclVat = centsShare(offers::RevisionOfferPricing::billablePriceExclVat(offer, kdvRate), units, share);
    snapshot.unitPriceInclVat = centsShare(offers::RevisionOfferPricing::billablePriceInclVat(offer), units, share);
    snapshot.isShippingExcluded = offer.isShippingExcluded;
    snapshot.isAssemblyExcluded = offer.isAssemblyExcluded;
    snapshot.paymentType = offer.paymentType;
    snapshot.exchangeRate = offer.exchangeRate;
    return snapshot;
}

qint64 OrderSourceOfferPricingSnapshot::shareOf(const offers::Offer &offer, const Order &order, const QStringList &groupedOrderIds)
{
    if (!offer.isRevision)
        return order.sourceOfferUnitIndex;
    return std::max<qint64>(groupedOrderIds.indexOf(order.id), 0) + 1;
}

QString OrderSourceOfferNumber::forUnit(const QString &offerNumber, qint64 offerQuantity, qint64 unitIndex)
{
    if (offerQuantity > 1)
        return offerNumber + QLatin1Char('-') + QString::number(unitIndex);
    return offerNumber;
}

} // namespace features::orders
