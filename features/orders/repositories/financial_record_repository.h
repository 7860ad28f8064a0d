#pragma once

#include "features/features_namespace.h"
#include "features/orders/models/financial_record.h"

#include <QCoroTask>

#include <optional>

namespace features::orders {

// Where the financial records of orders live: "financial_records" under the tenant's product
// root, or the device's list in local-only mode. Records are read here only: the back end files
// them with its approvals and carries an offer's price into them, and no client writes one.
class FinancialRecordRepository {
public:
    virtual ~FinancialRecordRepository() = default;

    virtual QCoro::Task<std::optional<FinancialRecord>> getFinancialRecord(QString orderId, qint64 revisionNumber) = 0;
};

} // namespace features::orders
