#pragma once

#include "cloud/documents/timestamp.h"
#include "features/features_namespace.h"
#include "features/offers/models/offer.h"
#include "features/orders/models/financial_record.h"
#include "features/orders/models/order.h"
#include "features/orders/utils/accounting_bom_cost_breakdown.h"

#include <QString>

#include <optional>

namespace features::orders {

// Makes the financial record of one approval: of the order itself (revision 0) or of its
// revision `revisionNumber`, whose offer is then the revision offer.
class FinancialRecordBuilder {
public:
    // The offer's price of one unit and its terms, the tank's cost at `approvedAt`, filed under
    // the order's work-order number; the record's offer number is the offer's number for the
    // order's unit. Throws FinancialRecordWithoutWorkOrderNumberException for an order without a
    // work-order number, before anything is computed.
    static FinancialRecord fromOfferAndOrder(const offers::Offer &offer, const Order &order,
                                             const cloud::Timestamp &approvedAt,
                                             const std::optional<QString> &approvedByUserId,
                                             qint64 revisionNumber = 0,
                                             const std::optional<QString> &orderRevisionId = std::nullopt);

    // The stored cost: the four accounting parts and their sum. The assembly premium is in none
    // of them, so the total is the bill of materials' total less the premium.
    static FinancialRecordCostSnapshot costSnapshot(const AccountingBomCostBreakdown &breakdown,
                                                    const cloud::Timestamp &capturedAt);
};

} // namespace features::orders
