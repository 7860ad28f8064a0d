/*
 * Finds the revisions that belong together when one revision covers several orders. Each order's
 * revisions are fetched through a reader function, one order after another, and the matching one
 * is picked from each list. The reader comes from the caller or queries the stored collection.
 * Results follow the order of the group's ids, and both member searches return at least the
 * revision they were given.
 */
#include "features/orders/domain/rules/order_revision_group_resolver.h"

#include "cloud/documents/query_snapshot.h"

#include <algorithm>

namespace features::orders {

QCoro::Task<QList<OrderRevision>> OrderRevisionGroupResolver::storedRevisionsOf(cloud::CollectionReference revisions, QString orderId)
{
    const cloud::QuerySnapshot stored = co_await revisions.whereEqualTo(QStringLiteral("orderId"), orderId).get();
    QList<OrderRevision> result;
    for (const cloud::DocumentSnapshot &doc : stored.docs())
        result.append(OrderRevision::fromDocument(doc));
    // The query asks for no order, while newestPending needs ascending numbers; equal numbers keep
    // the order in which they were read.
    std::stable_sort(result.begin(), result.end(),
                     [](const OrderRevision &a, const OrderRevision &b) { return a.revisionNumber < b.revisionNumber; });
    co_return result;
}

// A reader passed in must also return revisions by ascending number, or newestPending may pick an
// older one.
OrderRevisionGroupResolver::OrderRevisionGroupResolver(RevisionsOfOrder revisionsOfOrder)
    : revisionsOfOrder_(std::move(revisionsOfOrder))
{
}

OrderRevisionGroupResolver::OrderRevisionGroupResolver(const core::FirestorePathResolver &paths)
    : revisionsOfOrder_([collection = paths.orderRevisionsCollection()](QString orderId) {
        return storedRevisionsOf(collection, std::move(orderId));
    })
{
}

QStringList OrderRevisionGroupResolver::groupCarrying(const QList<OrderRevision> &revisions, const QString &offerId)
{
    // The first match wins, which is the lowest number in an ascending list; no match gives an
    // empty group.
    for (const OrderRevision &revision : revisions) {
        if (revision.revisionOfferId == offerId)
            return revision.effectiveGroupedOrderIds();
    }
    return {};
}

std::optional<OrderRevision> OrderRevisionGroupResolver::newestPending(const QList<OrderRevision> &revisions)
{
    for (auto it = revisions.crbegin(); it != revisions.crend(); ++it) {
        if (it->isPending())
            return *it;
    }
    return std::nullopt;
}

// The revision is taken by value so that it lives in the coroutine's frame across each suspension.
QCoro::Task<QList<OrderRevision>> OrderRevisionGroupResolver::pendingMembers(OrderRevision revision)
{
    const QStringList orderIds = revision.effectiveGroupedOrderIds();
    if (orderIds.size() < 2)
        co_return QList<OrderRevision>{revision};
    QList<OrderRevision> members;
    for (const QString &orderId : orderIds) {
        // The given revision is used as it is, without reading its order again or checking that it
        // is still pending.
        if (orderId == revision.orderId) {
            members.append(revision);
            continue;
        }
        QCoro::Task<QList<OrderRevision>> reading = revisionsOfOrder_(orderId);
        const std::optional<OrderRevision> pending = newestPending(co_await std::move(reading));
        if (!pending)
            continue;
        const QString groupId = revision.revisionGroupId.value_or(QString());
        // For group "g1", an order whose newest pending revision carries "g2" is left out, even if
        // an older pending one carries "g1". Without a group id only the very same revision
        // matches.
        const bool sameGroup = groupId.isEmpty() ? pending->id == revision.id : pending->revisionGroupId == groupId;
        if (sameGroup)
            members.append(*pending);
    }
    if (members.isEmpty())
        members.append(revision);
    co_return members;
}

QCoro::Task<QList<OrderRevision>> OrderRevisionGroupResolver::membersSharingOffer(OrderRevision revision)
{
    const QString offerId = revision.revisionOfferId.value_or(QString());
    const QStringList orderIds = revision.effectiveGroupedOrderIds();
    if (offerId.isEmpty() || orderIds.size() < 2)
        co_return QList<OrderRevision>{revision};
    QList<OrderRevision> members;
    // The given revision's own order is read again here as well, unlike in pendingMembers, and the
    // revision's state plays no part, only its offer.
    for (const QString &orderId : orderIds) {
        QCoro::Task<QList<OrderRevision>> reading = revisionsOfOrder_(orderId);
        const QList<OrderRevision> revisions = co_await std::move(reading);
        const auto found = std::find_if(revisions.cbegin(), revisions.cend(),
                                        [&offerId](const OrderRevision &r) { return r.revisionOfferId == offerId; });
        if (found != revisions.cend())
            members.append(*found);
    }
    if (members.isEmpty())
        members.append(revision);
    co_return members;
}

qint64 OrderRevisionGroupResolver::maxRevisionNumber(const QList<OrderRevision> &revisions)
{
    // Starting at 1 makes an empty list give 1; numbers 2, 5 and 3 give 5.
    qint64 highest = 1;
    for (const OrderRevision &revision : revisions)
        highest = std::max(highest, revision.revisionNumber);
    return highest;
}

} // namespace features::orders
