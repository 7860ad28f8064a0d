#pragma once

#include "core/stores/firm_scoped_device_cache.h"
#include "features/features_namespace.h"
#include "features/orders/store/order_revision_repository.h"

#include <QMap>

namespace features::orders {

// Revisions kept in the device's preferences under "order_revisions_v1": one JSON text, an object
// of the revisions' maps by id. The whole store in the local-only mode; behind the back end the
// copy of what this device wrote, for the firm in use only. A text that does not decode reads as
// an empty store, and is backed up before the next save rewrites it.
class LocalOrderRevisionRepository : public OrderRevisionRepository,
                                     public core::FirmScopedDeviceCache<LocalOrderRevisionRepository> {
public:
    static constexpr const char *kStorageKey = "order_revisions_v1";

    explicit LocalOrderRevisionRepository(Scope scope = Scope::device);

    static void clearFirmCaches();

    QCoro::Task<QList<OrderRevision>> getRevisionsByOrderId(QString orderId) override;
    QCoro::Task<std::optional<OrderRevision>> getRevisionById(QString id) override;
    QCoro::Task<void> saveRevision(OrderRevision revision) override;
    QCoro::Task<QSet<QString>> getPendingRevisionOrderIds() override;
    // One above the highest stored number: this device is the store's only writer.
    QCoro::Task<qint64> allocateNextRevisionNumber(QString orderId) override;
    QCoro::Task<void> updateOperationalCostInclVat(QString revisionId, double operationalCostInclVat) override;
    OrderWatch watchRevisionBadgeSets(BadgeSetsCallback onSets, ErrorCallback onError = {}) override;
    OrderWatch watchRevisionsOfOrder(QString orderId, RevisionsCallback onRevisions, ErrorCallback onError = {}) override;
    QCoro::Task<OrderRevisionBadgeSets> getRevisionBadgeSets() override;

    // Every readable stored revision by id; an entry that is not one is logged and skipped.
    QMap<QString, OrderRevision> loadAll() const;
    // Puts the revision under its id; throws what the preferences throw.
    void store(const OrderRevision &revision) const;
    // As `store`, with failures logged and never passed on.
    void storeCopy(const OrderRevision &revision) const;
};

} // namespace features::orders
