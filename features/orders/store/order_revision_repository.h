#pragma once

#include "features/features_namespace.h"
#include "features/orders/domain/order_revision.h"
#include "features/orders/domain/order_revision_badge_sets.h"
#include "features/orders/store/order_watch.h"

#include <QCoroTask>
#include <QList>
#include <QSet>

#include <exception>
#include <functional>
#include <optional>

namespace features::orders {

// Where the revisions of orders live: "order_revisions" under the tenant's product root, or the
// device's store in local-only mode.
class OrderRevisionRepository {
public:
    using BadgeSetsCallback = std::function<void(const OrderRevisionBadgeSets &)>;
    using RevisionsCallback = std::function<void(const QList<OrderRevision> &)>;
    using ErrorCallback = std::function<void(std::exception_ptr error, bool ended)>;

    virtual ~OrderRevisionRepository() = default;

    // Ascending by revision number.
    virtual QCoro::Task<QList<OrderRevision>> getRevisionsByOrderId(QString orderId) = 0;
    virtual QCoro::Task<std::optional<OrderRevision>> getRevisionById(QString id) = 0;
    // The whole revision.
    virtual QCoro::Task<void> saveRevision(OrderRevision revision) = 0;
    virtual QCoro::Task<QSet<QString>> getPendingRevisionOrderIds() = 0;
    // A number no other request of the order gets, also one made at the same time elsewhere.
    virtual QCoro::Task<qint64> allocateNextRevisionNumber(QString orderId) = 0;
    // Only the operational cost, also when it is 0.
    virtual QCoro::Task<void> updateOperationalCostInclVat(QString revisionId, double operationalCostInclVat) = 0;
    virtual OrderWatch watchRevisionBadgeSets(BadgeSetsCallback onSets, ErrorCallback onError = {}) = 0;
    // The order's revisions, ascending by revision number, now and after every change of one,
    // whichever computer made it.
    virtual OrderWatch watchRevisionsOfOrder(QString orderId, RevisionsCallback onRevisions, ErrorCallback onError = {}) = 0;
    virtual QCoro::Task<OrderRevisionBadgeSets> getRevisionBadgeSets() = 0;
    // The badge sets of these orders alone (the orders a list has loaded), live, from their own
    // revisions: what is read grows with the list, not with the firm. These defaults, for stores
    // this device holds whole, narrow the firm's sets and answer once.
    virtual OrderWatch watchRevisionBadgeSetsOf(QStringList orderIds, BadgeSetsCallback onSets, ErrorCallback onError = {});
    virtual QCoro::Task<OrderRevisionBadgeSets> getRevisionBadgeSetsOf(QStringList orderIds);

    // The newest revision of the order that waits for its offer or the customer.
    QCoro::Task<std::optional<OrderRevision>> getPendingRevisionByOrderId(QString orderId);
};

} // namespace features::orders
