#pragma once

#include "features/features_namespace.h"
#include "features/offers/models/offer.h"
#include "features/orders/repositories/financial_record_repository.h"
#include "features/orders/repositories/order_repository.h"

#include <QCoroTask>

namespace features::orders {

// Carries an offer's changed price into the orders made from it that still follow it, and into
// their financial records that hold this offer's price. Called by the offer editing flow after
// the edited offer was saved.
class OfferLinkedOrderPricingSyncService {
public:
    // The stores default to the registry's.
    explicit OfferLinkedOrderPricingSyncService(OrderRepository *orders = nullptr, FinancialRecordRepository *records = nullptr);

    // The number of orders updated. Each order is written with its record in one commit, so an
    // order never shows a price its record does not; the first failure ends the run with its
    // error, the orders before it staying updated.
    QCoro::Task<int> syncFromOffer(offers::Offer offer);

private:
    OrderRepository *orders_;
    FinancialRecordRepository *records_;
};

} // namespace features::orders
