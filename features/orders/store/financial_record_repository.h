#pragma once

#include "features/features_namespace.h"
#include "features/orders/domain/financial_record.h"
#include "features/orders/store/order_watch.h"

#include <QCoroTask>

#include <exception>
#include <functional>
#include <optional>

namespace features::orders {

// Where the financial records of orders live: "financial_records" under the tenant's product
// root, or the device's list in local-only mode. Records are read here only: the back end files
// them with its approvals and carries an offer's price into them, and no client writes one.
class FinancialRecordRepository {
public:
    using RecordCallback = std::function<void(const std::optional<FinancialRecord> &)>;
    using ErrorCallback = std::function<void(std::exception_ptr error, bool ended)>;

    virtual ~FinancialRecordRepository() = default;

    virtual QCoro::Task<std::optional<FinancialRecord>> getFinancialRecord(QString orderId, qint64 revisionNumber) = 0;
    // The record of the order's revision now and after every change, whichever computer or the
    // back end made it; none while there is none the signed-in user may read.
    virtual OrderWatch watchFinancialRecord(QString orderId, qint64 revisionNumber, RecordCallback onRecord,
                                            ErrorCallback onError = {}) = 0;
};

} // namespace features::orders
