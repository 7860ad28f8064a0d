#pragma once

#include "features/features_namespace.h"
#include "features/offers/models/offer.h"

#include <QString>

#include <optional>

namespace features::orders {

// The pricing an order copies from its offer, for one unit: an offer's prices are totals for all
// its tanks, an order is one tank.
struct OrderSourceOfferPricingSnapshot {
    QString currency;
    bool isVatFree = false;
    double unitPriceExclVat = 0.0;
    double unitPriceInclVat = 0.0;
    bool isShippingExcluded = false;
    bool isAssemblyExcluded = false;
    QString paymentType;
    std::optional<double> exchangeRate;

    // The offer's billable prices (a revision's operational cost included when the offer carries
    // it) divided by its quantity, a quantity below 1 counting as 1, to the cent; everything else
    // as the offer has it.
    static OrderSourceOfferPricingSnapshot fromOffer(const offers::Offer &offer);

    friend bool operator==(const OrderSourceOfferPricingSnapshot &, const OrderSourceOfferPricingSnapshot &) = default;
};

// The number of one unit of an offer: "<offer number>-<unit>" when the offer is for several
// tanks, else the offer number.
class OrderSourceOfferNumber {
public:
    static QString forUnit(const QString &offerNumber, qint64 offerQuantity, qint64 unitIndex);
};

} // namespace features::orders
