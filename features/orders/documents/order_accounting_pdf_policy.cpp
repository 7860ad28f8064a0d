/*
 * Hands the whole decision to the record's visibility policy, a missing user included, so that the
 * two answers cannot drift apart.
 */
#include "features/orders/documents/order_accounting_pdf_policy.h"
#include "features/features_namespace.h"

#include "features/orders/domain/rules/financial_record_visibility_policy.h"

namespace features::orders {

bool OrderAccountingPdfPolicy::canGenerateAccountingPdf(const Order &order, const std::optional<auth::AppUser> &user)
{
    return FinancialRecordVisibilityPolicy::canViewFinancialRecordForOrder(order, user);
}

} // namespace features::orders
