#pragma once

#include "core/firebase/firestore_path_resolver.h"
#include "features/features_namespace.h"
#include "features/orders/domain/order_revision.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace features::orders {

// The revisions that move together with one revision: those of the other orders of its request.
class OrderRevisionGroupResolver {
public:
    // An order's revisions, ascending by number.
    using RevisionsOfOrder = std::function<QCoro::Task<QList<OrderRevision>>(QString orderId)>;

    explicit OrderRevisionGroupResolver(RevisionsOfOrder revisionsOfOrder);
    // Read from the back end as the signed-in member of `paths` sees them, never from a copy.
    explicit OrderRevisionGroupResolver(const core::FirestorePathResolver &paths);

    // The given revision (whatever its status) and, for every other grouped order, its pending
    // revision of the same group, in the order of the group; the revision alone when it is not
    // grouped or nothing else matches.
    QCoro::Task<QList<OrderRevision>> pendingMembers(OrderRevision revision);
    // For every grouped order, its first revision that carries the given revision's offer
    // (whatever its status), in the order of the group; the revision alone without an offer, for
    // a single order, or when nothing matches.
    QCoro::Task<QList<OrderRevision>> membersSharingOffer(OrderRevision revision);
    // The highest revision number among `revisions`, and at least 1.
    static qint64 maxRevisionNumber(const QList<OrderRevision> &revisions);

    // The group (`effectiveGroupedOrderIds`) of the first of an order's `revisions` that carries
    // the offer `offerId`; empty when none does.
    static QStringList groupCarrying(const QList<OrderRevision> &revisions, const QString &offerId);
    // The newest revision of `revisions` that waits for its offer or the customer.
    static std::optional<OrderRevision> newestPending(const QList<OrderRevision> &revisions);
    // The revisions of `orderId` stored in `revisions` as the member reading them sees them,
    // ascending by number.
    static QCoro::Task<QList<OrderRevision>> storedRevisionsOf(cloud::CollectionReference revisions, QString orderId);

private:
    RevisionsOfOrder revisionsOfOrder_;
};

} // namespace features::orders
