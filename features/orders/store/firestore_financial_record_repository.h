#pragma once

#include "features/auth/domain/app_user.h"
#include "features/features_namespace.h"
#include "features/orders/store/local_financial_record_repository.h"

#include <functional>

namespace features::orders {

// Financial records as documents of "financial_records" under the active tenant's product root,
// under `FinancialRecord::documentId`. The local copy answers a read that failed, never a missing
// record or a refusal. Only the back end writes records (its approvals, and an offer's price
// carried into them).
class FirestoreFinancialRecordRepository : public FinancialRecordRepository {
public:
    using CurrentUser = std::function<std::optional<auth::AppUser>()>;

    // `currentUser` gives the signed-in user; by default the AuthController's.
    explicit FirestoreFinancialRecordRepository(
        LocalFinancialRecordRepository local = LocalFinancialRecordRepository(LocalFinancialRecordRepository::Scope::firm),
        CurrentUser currentUser = {});

    // Users without the right to read records remotely get the local copy alone. A refusal of
    // the back end is no record.
    QCoro::Task<std::optional<FinancialRecord>> getFinancialRecord(QString orderId, qint64 revisionNumber) override;
    // Users without the right to read records remotely get the local copy once; a refusal of the
    // back end is no record, and ends the watch.
    OrderWatch watchFinancialRecord(QString orderId, qint64 revisionNumber, RecordCallback onRecord,
                                    ErrorCallback onError = {}) override;

    LocalFinancialRecordRepository &local() { return local_; }

private:
    std::optional<auth::AppUser> currentUser() const;

    LocalFinancialRecordRepository local_;
    CurrentUser currentUser_;
};

} // namespace features::orders
