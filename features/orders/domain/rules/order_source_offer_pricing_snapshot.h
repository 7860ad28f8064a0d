#pragma once

#include "features/features_namespace.h"
#include "features/offers/domain/offer.h"
#include "features/orders/domain/order.h"

#include <QString>
#include <QStringList>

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

    // Unit `share` (1 to the offer's quantity, a quantity below 1 counting as 1) of the offer's
    // billable totals (a revision's operational cost included when the offer carries it, taken
    // out of its VAT at `kdvRate`, the settings' rate when none is given): each total in cents
    // split over the units so that the units add up to it exactly, the first units taking the
    // cents an even split leaves one each. Everything else as the offer has it.
    static OrderSourceOfferPricingSnapshot forShare(const offers::Offer &offer, qint64 share,
                                                    std::optional<double> kdvRate = std::nullopt);

    // Which of the offer's units `order` stands for: its own unit of an offer it was made from;
    // of a revision offer, its place in the group the revision offer was made for
    // (`groupedOrderIds` of the order's revision that carries the offer; empty for a revision of
    // the order alone).
    static qint64 shareOf(const offers::Offer &offer, const Order &order, const QStringList &groupedOrderIds = {});

    // `total` in cents split into `parts` whole-cent parts that add up to it: part `part` (1 to
    // `parts`).
    static double centsShare(double total, qint64 parts, qint64 part);

    friend bool operator==(const OrderSourceOfferPricingSnapshot &, const OrderSourceOfferPricingSnapshot &) = default;
};

// The number of one unit of an offer: "<offer number>-<unit>" when the offer is for several
// tanks, else the offer number.
class OrderSourceOfferNumber {
public:
    static QString forUnit(const QString &offerNumber, qint64 offerQuantity, qint64 unitIndex);
};

} // namespace features::orders
