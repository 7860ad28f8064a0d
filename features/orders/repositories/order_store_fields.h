#pragma once

#include "cloud/documents/value.h"
#include "features/features_namespace.h"
#include "features/orders/models/financial_record.h"
#include "features/orders/models/order.h"

#include <QStringList>

namespace features::orders {

// The fields a price change of an order's offer writes, as the stores send them and as the back
// end's rules know them: the order's eight source-offer pricing fields and the record's pricing
// fields. A missing exchange rate removes the stored one.
class OrderStoreFields {
public:
    static const QStringList &sourceOfferPricingKeys();
    static const QStringList &recordPricingKeys();

    static cloud::MapValue sourceOfferPricing(const Order &order);
    static cloud::MapValue recordPricing(const FinancialRecord &record);
};

} // namespace features::orders
