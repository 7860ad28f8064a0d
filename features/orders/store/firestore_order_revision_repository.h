#pragma once

#include "cloud/documents/collection_reference.h"
#include "features/features_namespace.h"
#include "features/orders/store/local_order_revision_repository.h"

namespace features::orders {

// Revisions as documents of "order_revisions" under the active tenant's product root, under
// their ids. Every call passes the connectivity guard first and its block reaches the caller.
// The local copy answers a read that failed, never an empty answer, a missing revision or a
// refusal; it holds what this device wrote.
//
// Revision numbers are reserved on the firm's counter of the order
// ("order_revision_counters/<order id>"), which starts above the highest stored number, so two
// requests made at once on two computers never share a number.
class FirestoreOrderRevisionRepository : public OrderRevisionRepository {
public:
    static constexpr const char *kCountersCollection = "order_revision_counters";

    explicit FirestoreOrderRevisionRepository(
        LocalOrderRevisionRepository local = LocalOrderRevisionRepository(LocalOrderRevisionRepository::Scope::firm));

    QCoro::Task<QList<OrderRevision>> getRevisionsByOrderId(QString orderId) override;
    QCoro::Task<std::optional<OrderRevision>> getRevisionById(QString id) override;
    QCoro::Task<void> saveRevision(OrderRevision revision) override;
    QCoro::Task<QSet<QString>> getPendingRevisionOrderIds() override;
    // Fails when the number cannot be reserved.
    QCoro::Task<qint64> allocateNextRevisionNumber(QString orderId) override;
    QCoro::Task<void> updateOperationalCostInclVat(QString revisionId, double operationalCostInclVat) override;
    OrderWatch watchRevisionBadgeSets(BadgeSetsCallback onSets, ErrorCallback onError = {}) override;
    OrderWatch watchRevisionsOfOrder(QString orderId, RevisionsCallback onRevisions, ErrorCallback onError = {}) override;
    // One live query of "order_revisions" per group of order ids (core::IdGroupWatch).
    OrderWatch watchRevisionBadgeSetsOf(QStringList orderIds, BadgeSetsCallback onSets, ErrorCallback onError = {}) override;
    QCoro::Task<OrderRevisionBadgeSets> getRevisionBadgeSetsOf(QStringList orderIds) override;
    QCoro::Task<OrderRevisionBadgeSets> getRevisionBadgeSets() override;

    LocalOrderRevisionRepository &local() { return local_; }

private:
    static cloud::CollectionReference collection();
    QCoro::Task<QList<OrderRevision>> readAll(const char *failureLog);

    LocalOrderRevisionRepository local_;
};

} // namespace features::orders
