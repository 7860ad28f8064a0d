/*
 * Reads the revisions of an order and searches them from the end of the list, so the last pending
 * one wins; with none pending the answer is nullopt.
 */
#include "features/orders/repositories/order_revision_repository.h"

namespace features::orders {

QCoro::Task<std::optional<OrderRevision>> OrderRevisionRepository::getPendingRevisionByOrderId(QString orderId)
{
    QCoro::Task<QList<OrderRevision>> reading = getRevisionsByOrderId(std::move(orderId));
    const QList<OrderRevision> revisions = co_await std::move(reading);
    for (auto it = revisions.crbegin(); it != revisions.crend(); ++it) {
        if (it->isPending())
            co_return *it;
    }
    co_return std::nullopt;
}

} // namespace features::orders
