#pragma once

#include "cloud/documents/timestamp.h"
#include "core/models/organization_settings.h"
#include "features/features_namespace.h"
#include "features/offers/domain/offer.h"
#include "features/orders/domain/financial_record.h"
#include "features/orders/domain/order.h"
#include "features/orders/domain/rules/accounting_bom_cost_breakdown.h"

#include <QString>

#include <optional>

namespace features::orders {

// Makes the financial record of one approval: of the order itself (revision 0) or of its
// revision `revisionNumber`, whose offer is then the revision offer.
class FinancialRecordBuilder {
public:
    // The offer's price of the order's unit (its share `share` of the offer's totals, as the
    // order holds it) and its terms, the tank's cost at `approvedAt` with the firm's own prices,
    // rates, module sizes and thickness rules (`firm`), filed under the order's work-order
    // number; the record's offer number is the offer's number for the order's unit. The back
    // end's approvals alone make records. Throws FinancialRecordWithoutWorkOrderNumberException
    // for an order without a work-order number, before anything is computed.
    static FinancialRecord fromOfferAndOrder(const offers::Offer &offer, const Order &order, qint64 share,
                                             const core::OrganizationSettings &firm, const cloud::Timestamp &approvedAt,
                                             const std::optional<QString> &approvedByUserId, qint64 revisionNumber = 0,
                                             const std::optional<QString> &orderRevisionId = std::nullopt);
    // The offer's tank cost split for accounting, priced with the firm's figures.
    static AccountingBomCostBreakdown firmCost(const offers::Offer &offer, const core::OrganizationSettings &firm);

    // The stored cost: the four accounting parts and their sum. The assembly premium is in none
    // of them, so the total is the bill of materials' total less the premium.
    static FinancialRecordCostSnapshot costSnapshot(const AccountingBomCostBreakdown &breakdown,
                                                    const cloud::Timestamp &capturedAt);
};

} // namespace features::orders
