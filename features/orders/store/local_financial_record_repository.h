#pragma once

#include "core/stores/firm_scoped_device_cache.h"
#include "features/features_namespace.h"
#include "features/orders/store/financial_record_repository.h"

namespace features::orders {

// Financial records kept in the device's preferences under "saved_financial_records_list": a list
// of texts, each the JSON form of one record, newest first, an updated record keeping its place.
// The whole store in the local-only mode; behind the back end the copy of what this device
// wrote, for the firm in use only.
class LocalFinancialRecordRepository : public FinancialRecordRepository,
                                       public core::FirmScopedDeviceCache<LocalFinancialRecordRepository> {
public:
    static constexpr const char *kStorageKey = "saved_financial_records_list";

    explicit LocalFinancialRecordRepository(Scope scope = Scope::device);

    static void clearFirmCaches();

    // An entry that is not a record is logged and skipped.
    QCoro::Task<std::optional<FinancialRecord>> getFinancialRecord(QString orderId, qint64 revisionNumber) override;
    OrderWatch watchFinancialRecord(QString orderId, qint64 revisionNumber, RecordCallback onRecord,
                                    ErrorCallback onError = {}) override;

    std::optional<FinancialRecord> cachedRecord(const QString &recordId) const;
    // The upsert itself; throws what the preferences throw.
    void store(const FinancialRecord &record) const;
};

} // namespace features::orders
