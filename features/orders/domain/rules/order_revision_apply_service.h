#pragma once

#include "cloud/documents/timestamp.h"
#include "features/features_namespace.h"
#include "features/offers/domain/offer.h"
#include "features/orders/domain/order.h"
#include "features/orders/domain/order_revision.h"

#include <QStringList>

#include <optional>

namespace features::orders {

// An order as an approved revision makes it: the revision offer's tank, number, date and unit
// prices, and a new production run of the revision's number with the stages in force.
class OrderRevisionApplyService {
public:
    // The order's unit price is its share of the revision offer for its place in the revision's
    // group; `kdvRate` takes a customer's operational cost out of its VAT (the settings' rate when
    // none is given).
    static Order applyApprovedRevision(const Order &order, const OrderRevision &revision, const offers::Offer &offer,
                                       const QStringList &productionStages, const cloud::Timestamp &now,
                                       std::optional<double> kdvRate = std::nullopt);
    // The tank, the offer's number for the order's unit, its date and its unit pricing (share
    // `share` of the offer's totals; the exchange rate dropped when the offer has none) taken
    // from `offer`.
    static void followOfferOf(Order &order, const offers::Offer &offer, qint64 share, std::optional<double> kdvRate = std::nullopt);
};

} // namespace features::orders
