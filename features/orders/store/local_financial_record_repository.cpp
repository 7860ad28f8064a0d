/*
 * Keeps financial records as JSON texts in one preferences list and answers lookups from it. A
 * lookup turns order id and revision number into a record id, then goes through storage key, list
 * and matching entry; a step that finds nothing gives an empty result. Writing takes the same key,
 * replaces or adds the one entry and puts the whole list back. Without a storage key nothing is
 * read or written.
 */
#include "features/orders/store/local_financial_record_repository.h"

#include "core/stores/firm_cache_key.h"
#include "core/utils/error_description.h"
#include "features/orders/store/device_list_cache.h"

#include <QDebug>
#include <QJsonArray>

namespace features::orders {

namespace {

void logLocalRecord(const char *prefix, const QString &text)
{
    qDebug().noquote() << QString::fromLatin1(prefix) + text;
}

} // namespace

LocalFinancialRecordRepository::LocalFinancialRecordRepository(Scope scope)
    : FirmScopedDeviceCache(scope)
{
}

void LocalFinancialRecordRepository::clearFirmCaches()
{
    // The qualified name is needed: this function hides the base one, so a plain call would call
    // itself. Backups sit under their own key base and are cleared separately.
    FirmScopedDeviceCache::clearFirmCaches();
    core::FirmCacheKey::clearAll(DeviceListCache::backupBaseFor(kStorageKey));
}

std::optional<FinancialRecord> LocalFinancialRecordRepository::cachedRecord(const QString &recordId) const
{
    const std::optional<QString> key = storageKey();
    if (!key)
        return std::nullopt;
    const std::optional<QStringList> entries = DeviceListCache::readList(*key);
    if (!entries) {
        logLocalRecord("Error reading financial records locally: ", QStringLiteral("the saved records are not a list of texts"));
        return std::nullopt;
    }
    // Ids are compared on the raw text, so only entries carrying the wanted id are parsed. A match
    // that cannot be parsed does not end the search; a later entry with the same id may still
    // answer.
    for (const QString &entry : *entries) {
        if (DeviceListCache::entryId(entry) != recordId)
            continue;
        try {
            return FinancialRecord::fromJson(DeviceListCache::parseEntry(entry));
        } catch (const std::exception &) {
            logLocalRecord("Unreadable saved financial record skipped: ", describeError(std::current_exception()));
        }
    }
    return std::nullopt;
}

QCoro::Task<std::optional<FinancialRecord>> LocalFinancialRecordRepository::getFinancialRecord(QString orderId, qint64 revisionNumber)
{
    co_return cachedRecord(FinancialRecord::documentId(orderId, revisionNumber));
}

void LocalFinancialRecordRepository::store(const FinancialRecord &record) const
{
    const std::optional<QString> key = storageKey();
    if (!key)
        return;
    // The same Writes object passes through listForRewrite and then into write, so the list has to
    // be fetched before it is changed and stored.
    DeviceListCache::Writes writes;
    QStringList entries = DeviceListCache::listForRewrite(*key, writes);
    DeviceListCache::upsert(entries, record.id, DeviceListCache::encode(record.toJson()));
    DeviceListCache::write(*key, QJsonArray::fromStringList(entries), std::move(writes));
    logLocalRecord("Financial record saved locally: ", record.id);
}

OrderWatch LocalFinancialRecordRepository::watchFinancialRecord(QString orderId, qint64 revisionNumber, RecordCallback onRecord,
                                                                ErrorCallback onError)
{
    // This device is the store's only writer: what it holds now is all there will be to see.
    const std::shared_ptr<bool> active =
        deliverOnce(getFinancialRecord(std::move(orderId), revisionNumber), std::move(onRecord), std::move(onError));
    // The flag is shared with the delivery, so cancelling needs nothing from this repository.
    return OrderWatch([active] { *active = false; }, active);
}

} // namespace features::orders
