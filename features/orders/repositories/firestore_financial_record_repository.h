#pragma once

#include "cloud/documents/transaction.h"
#include "features/auth/models/app_user.h"
#include "cloud/documents/write_batch.h"
#include "features/features_namespace.h"
#include "features/orders/repositories/local_financial_record_repository.h"

#include <functional>

namespace features::orders {

// Financial records as documents of "financial_records" under the active tenant's product root,
// under `FinancialRecord::documentId`. The local copy answers a read that failed, never a missing
// record or a refusal.
//
// The back end files a record only in the commit that approves its order or revision, so the
// approval adds the record to its own commit (`stageSave`); a record the back end did not store
// is a failure, never a success kept on this device alone.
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
    // The whole document, then the local copy. FinancialRecordNotStoredException for a user
    // who may not write records; the back end's refusal and every other failure reach the caller.
    QCoro::Task<void> saveFinancialRecord(FinancialRecord record) override;
    // Only the pricing fields of the stored record (a missing exchange rate removes it).
    QCoro::Task<void> updatePricing(FinancialRecord record) override;
    // Users without the right to read records remotely get the local copy once; a refusal of the
    // back end is no record, and ends the watch.
    OrderWatch watchFinancialRecord(QString orderId, qint64 revisionNumber, RecordCallback onRecord,
                                    ErrorCallback onError = {}) override;

    // The record's document written whole as part of `batch` or `transaction`; the caller commits
    // and then keeps the local copy (`local().storeCopy`).
    static void stageSave(cloud::WriteBatch &batch, const FinancialRecord &record);
    static void stageSave(cloud::Transaction &transaction, const FinancialRecord &record);

    LocalFinancialRecordRepository &local() { return local_; }

private:
    std::optional<auth::AppUser> currentUser() const;
    void requireWriteRight() const;

    LocalFinancialRecordRepository local_;
    CurrentUser currentUser_;
};

} // namespace features::orders
