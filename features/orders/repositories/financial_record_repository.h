#pragma once

#include "features/features_namespace.h"
#include "features/orders/models/financial_record.h"

#include <QCoroTask>

#include <optional>

namespace features::orders {

// Where the financial records of orders live: "financial_records" under the tenant's product
// root, or the device's list in local-only mode.
class FinancialRecordRepository {
public:
    virtual ~FinancialRecordRepository() = default;

    virtual QCoro::Task<std::optional<FinancialRecord>> getFinancialRecord(QString orderId, qint64 revisionNumber) = 0;
    // The whole record.
    virtual QCoro::Task<void> saveFinancialRecord(FinancialRecord record) = 0;
    // Only the record's pricing fields.
    virtual QCoro::Task<void> updatePricing(FinancialRecord record) = 0;
};

} // namespace features::orders
